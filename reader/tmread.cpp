/*
 * Carries out the commands of the reader link on one open recording and builds the reply to each.
 * DispatchCommand picks the work by code; a create command must succeed before the commands that
 * need a reader can. Pictures travel through the shared view, and the reply holds just their time
 * and length. Ending is only marked here: terminating_ is set by a terminate command, a missing
 * file or a helper error, and the reader is freed later by Finish.
 */
#include "reader/tmread.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/clock.h"
#include "platform/datetime.h"
#include "platform/finnish.h"
#include "reader/sharedbitmap.h"
#include "reader/tmjpgfilereader_ffmpeg.h"
#include "recordings/format/link/readerlink.h"
#include "recordings/format/mjpgfilereader.h"

namespace vdl::reader {

namespace fs = std::filesystem;
using namespace vdl::rec;

// view_ does not own the memory, which must outlive this object.
Tmread::Tmread(std::span<std::uint8_t> view, LogSink sink) : view_(view), sink_(std::move(sink)) {}

Tmread::~Tmread() = default;

void Tmread::Log(const std::string& line) {
    log_.push_back(line);
    while (log_.size() > kMaxLog) log_.pop_front();
    if (sink_) sink_(line);
}

// On false the caller leaves the reply as it is, with status 0 and an empty payload, and the log
// tells why.
bool Tmread::NeedReader() {
    if (reader_) return true;
    Log("no recording open");
    return false;
}

Tmread::Reply Tmread::DispatchCommand(std::int32_t code, std::span<const std::uint8_t> payload) {
    Reply r;
    try {
        switch (code) {
            case cscmd_create:
                CmdCreate(payload, r);
                break;
            case cscmd_setpercent:
                // The length is checked before the log line below, which already reads the
                // four-byte number.
                if (payload.size() < 4) {
                    Log("set percent: short request");
                    break;
                }
                Log("set percent " + std::to_string(GetInt32(payload)));
                if (!NeedReader()) break;
                reader_->SetPercent(GetInt32(payload));
                r.status = csres_ok;
                break;
            case cscmd_getpercent:
                Log("get percent");
                if (!NeedReader()) break;
                // The status is set after the reader's call, so an exception from it leaves status
                // 0 and no payload.
                PutInt32(r.payload, reader_->GetPercent());
                r.status = csres_ok;
                break;
            case cscmd_getsize:
                Log("getfilesize");
                if (!NeedReader()) break;
                PutInt64(r.payload, reader_->GetSize());
                r.status = csres_ok;
                break;
            case cscmd_getpos:
                Log("getpos");
                if (!NeedReader()) break;
                PutInt64(r.payload, reader_->GetPosition());
                r.status = csres_ok;
                break;
            case cscmd_nextjpeg:
            case cscmd_nextbitmap:
                CmdGetNextFrame(code == cscmd_nextbitmap, r);
                break;
            case cscmd_nexttimestamp:
                // This is the current clock time, not a time from the recording, so no reader is
                // needed.
                PutDouble(r.payload, platform::ToDateTime(platform::SystemClock().Now()));
                r.status = csres_ok;
                break;
            case cscmd_seeknext:
            case cscmd_seekprev:
            case cscmd_seekbof:
            case cscmd_seekeof: {
                static constexpr const char* kNames[] = {"seeknext", "seekprev", "seekbof",
                                                         "seekeof"};
                // The name is found by distance from cscmd_seeknext, so the four codes must be
                // consecutive and in the order of kNames.
                Log(kNames[code - cscmd_seeknext]);
                if (!NeedReader()) break;
                // Answered as done even when the reader fails; the failure is in the log.
                r.status = csres_ok;
                if (code == cscmd_seeknext) reader_->SkipFrame();
                if (code == cscmd_seekprev) reader_->StepBack();
                if (code == cscmd_seekbof) reader_->Rewind();
                if (code == cscmd_seekeof) reader_->SeekEnd();
                break;
            }
            case cscmd_terminate:
                CmdTerminate();
                break;
            default:
                break;  // status 0, empty payload
        }
    } catch (const std::exception& e) {
        // The reply keeps what was set before the exception: 0 for most commands, csres_openfailed
        // when a create fails while opening, csres_ok for the seeks.
        Log(e.what());
    } catch (...) {
        Log("unknown failure");
    }
    return r;
}

void Tmread::CmdCreate(std::span<const std::uint8_t> payload, Reply& r) {
    file_name_.assign(payload.begin(), payload.end());
    Log("create called with " + file_name_);
    // A second create replaces the recording: the first reader goes before the second opens.
    video_reader_ = nullptr;
    // video_reader_ points into the object freed here, so it is cleared first. If the new open
    // then fails, no recording is open.
    reader_.reset();
    std::error_code ec;
    // A file name ends at its first zero byte for the system, so a name holding one could check
    // another file than the one given. With ec, a failed check counts as a missing file instead of
    // throwing.
    if (file_name_.empty() || file_name_.find('\0') != std::string::npos ||
        !fs::is_regular_file(file_name_, ec)) {
        r.status = csres_nofile;
        terminating_ = true;
        return;
    }
    // Set before opening, because the reader's constructor may throw and DispatchCommand then
    // answers with this status.
    r.status = csres_openfailed;
    // The last four characters decide the type, in either case: "a.fmpg" gives "FMPG". A name
    // shorter than four is taken whole, which keeps the subtraction from wrapping round.
    std::string ending = file_name_.substr(file_name_.size() >= 4 ? file_name_.size() - 4 : 0);
    std::transform(ending.begin(), ending.end(), ending.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (ending == "MJPG") {
        reader_ = std::make_unique<MjpgFileReader>(file_name_);
    } else if (ending == "FMPG") {
        auto video = std::make_unique<tmjpgfilereader_ffmpeg>(file_name_);
        // The plain pointer is taken before the move, which leaves video empty.
        video_reader_ = video.get();
        reader_ = std::move(video);
    } else {
        Log("unknown file type");
        return;  // no reader: answered as a failed open, not as a success
    }
    r.status = csres_ok;
}

// Both frame commands do the same work; quiet only keeps the bitmap command out of the log.
void Tmread::CmdGetNextFrame(bool quiet, Reply& r) {
    if (!reader_) {
        if (!quiet) Log("Getnextjpeg called - no recording open");
        return;
    }
    double time = 0;
    std::optional<std::size_t> written;
    if (video_reader_) {
        // Encoded video is written straight into the view, while other recordings go through a
        // QImage first.
        written = video_reader_->ReadBitmapToView(time, view_);
    } else {
        const QImage bitmap = reader_->ReadBitmap(time);
        if (!bitmap.isNull()) written = WriteBitmapToView(bitmap, view_);
    }
    if (!quiet) {
        Log(written ? "Getnextjpeg called - bitmap ok" : "Getnextjpeg called - bitmap nil");
        const auto t = platform::DecodeDateTime(time);
        Log("TS is " + platform::FormatShortDate(t) + " " + platform::FormatLongTime(t));
    }
    // No frame is still a success, with length 0, so the end of a recording differs from having
    // none open, which gives status 0. The payload is 12 bytes: the time in the first 8, the
    // length in the last 4.
    const std::size_t size = written.value_or(0);
    PutDouble(r.payload, time);
    PutInt32(r.payload, static_cast<std::int32_t>(size));
    r.status = csres_ok;
}

void Tmread::OnHelperError() {
    Log("cserror");
    // Only marks the end; the reader stays open until Finish.
    terminating_ = true;
}

void Tmread::CmdTerminate() {
    Log("Terminate recvd");
    terminating_ = true;
}

void Tmread::Finish() {
    Log("killtimer fired");
    // An exception while freeing the reader is swallowed so that the program can go on ending.
    try {
        video_reader_ = nullptr;
        reader_.reset();
    } catch (...) {
    }
}

}  // namespace vdl::reader
