/*
 * Plays an encoded-video recording through a separate reader program. The constructor takes two
 * ports, starts the program on them and has it open the file; playback operations then send one
 * command each through Send. Send leaves the outcome in last_result_, last_status_ and
 * last_reply_, where the calling method reads it before the next command overwrites it. Pictures
 * take another path: the reply carries a time and a length, and the bitmap itself is read from the
 * link's shared memory.
 */
#include "recordings/format/link/tcsmjpgfilereader.h"

#include <system_error>

#include "platform/bmpcodec.h"
#include "platform/error.h"
#include "platform/home.h"
#include "platform/jpeg.h"
#include "recordings/format/link/readerlink.h"
#include "recordings/format/openrecordingreader.h"

namespace vdl::rec {

namespace fs = std::filesystem;
using platform::VdlError;

tCSmjpgfilereader::tCSmjpgfilereader(const fs::path& name, PumpCallback pump,
                                     RunInThreadCallback run_in_thread, ReaderLinkOptions options)
    : name_(name), pool_(options.ports ? options.ports : &ReaderPorts()) {
    std::error_code ec;
    if (!fs::exists(name, ec)) throw VdlError("No such file : " + name.string());
    port_a_ = pool_->Allocate();
    // Zero means no port, so a failed first allocation skips the second, and the test of port_b_
    // below covers both cases.
    port_b_ = port_a_ ? pool_->Allocate() : 0;
    if (port_b_ == 0) {
        ReturnPorts();
        throw VdlError("No ports available");
    }
    try {
        const fs::path program = options.program.empty() ? DefaultProgram() : options.program;
        link_.SetErrorCallback([](std::int32_t) {});
        link_.CreateClient(program, port_a_, port_b_, options.reply_timeout_ms,
                           std::move(run_in_thread), std::move(pump), options.timings);
        const std::string n = name.string();
        Send(cscmd_create, AsBytes(n));
        if (!IsSuccess(last_result_)) {
            throw VdlError("Local Error during remote create : " + std::to_string(last_result_));
        }
        if (!IsSuccess(last_status_)) {
            throw VdlError("Error during remote create : " + std::to_string(last_status_));
        }
    } catch (...) {
        // A constructor that throws gets no destructor call, so the link and the ports are given
        // up here.
        link_.Shutdown();
        ReturnPorts();
        throw;
    }
}

tCSmjpgfilereader::~tCSmjpgfilereader() {
    // The link stops first, so that the pool cannot hand out ports this link is still using.
    link_.Shutdown();
    ReturnPorts();
}

fs::path tCSmjpgfilereader::DefaultProgram() {
    return platform::HelperProgram("vdlmread");
}

void tCSmjpgfilereader::ReturnPorts() {
    if (port_a_) pool_->Release(port_a_);
    if (port_b_) pool_->Release(port_b_);
    // Zeroing makes a second call harmless, as when the destructor runs after Close.
    port_a_ = port_b_ = 0;
}

void tCSmjpgfilereader::Send(std::int32_t code, std::span<const std::uint8_t> payload) {
    last_reply_.clear();
    last_status_ = 0;
    last_result_ = link_.Request(code, payload, last_status_, last_reply_);
    // A failed request leaves an empty reply, so the length checks in the callers also catch
    // failures.
    if (last_result_ != csres_ok) last_reply_.clear();
}

void tCSmjpgfilereader::SetPercent(std::int32_t percent) {
    std::vector<std::uint8_t> p;
    PutInt32(p, percent);
    Send(cscmd_setpercent, p);
}

std::int32_t tCSmjpgfilereader::GetPercent() {
    Send(cscmd_getpercent);
    if (last_reply_.size() != 4) {
        throw VdlError("Error during remote setpercent : wrong length return");
    }
    return GetInt32(last_reply_);
}

std::int64_t tCSmjpgfilereader::GetSize() {
    Send(cscmd_getsize);
    return last_reply_.size() == 8 ? GetInt64(last_reply_) : 1;
}

std::int64_t tCSmjpgfilereader::GetPosition() {
    Send(cscmd_getpos);
    return last_reply_.size() == 8 ? GetInt64(last_reply_) : 1;
}

void tCSmjpgfilereader::Close() {
    link_.Shutdown();
    ReturnPorts();
}

QImage BitmapFromSharedView(std::span<const std::uint8_t> view, std::int64_t length) {
    constexpr std::int64_t kHeaders = 14 + 40;
    if (length < kHeaders || length > static_cast<std::int64_t>(view.size())) return {};
    const auto bytes = view.first(static_cast<std::size_t>(length));
    if (bytes[0] != 'B' || bytes[1] != 'M') return {};
    // The header fields are unsigned but GetInt32 is signed; the mask turns a stored FFFFFFFE from
    // -2 into 4294967294, which then fails the comparison with length. With length 1000, a stated
    // file size of 1200 is refused too.
    const std::int64_t file_size = GetInt32(bytes, 2) & 0xFFFFFFFFll;
    const std::int64_t pixels_at = GetInt32(bytes, 10) & 0xFFFFFFFFll;
    if (file_size > length || pixels_at < kHeaders || pixels_at >= length) return {};
    return platform::ReadBmp(bytes);
}

QImage tCSmjpgfilereader::Frame(std::int32_t code, double& time) {
    time = 0;
    Send(code);
    if (last_reply_.size() >= 8) time = GetDouble(last_reply_, 0);
    // The reply holds the time in bytes 0 to 7 and the bitmap length in bytes 8 to 11. A reply of
    // 8 to 11 bytes thus gives a time but no picture.
    const std::int64_t length = last_reply_.size() >= 12 ? GetInt32(last_reply_, 8) : 0;
    if (length == 0) return {};
    return BitmapFromSharedView(link_.SharedView(), length);
}

std::optional<JpegPicture> tCSmjpgfilereader::ReadFrame(double& time) {
    const QImage bitmap = Frame(cscmd_nextjpeg, time);
    if (bitmap.isNull()) return std::nullopt;
    return platform::EncodeJpeg(bitmap, 90);
}

QImage tCSmjpgfilereader::ReadBitmap(double& time) {
    return Frame(cscmd_nextbitmap, time);
}

bool tCSmjpgfilereader::ReadTimestamp(double& time) {
    Send(cscmd_nexttimestamp);
    // On failure the caller's time keeps its old value, unlike in Frame, which zeroes it first.
    if (last_reply_.size() != 8) return false;
    time = GetDouble(last_reply_, 0);
    return true;
}

void tCSmjpgfilereader::SkipFrame() {
    Send(cscmd_seeknext);
}

void tCSmjpgfilereader::StepBack() {
    Send(cscmd_seekprev);
}

void tCSmjpgfilereader::Rewind() {
    Send(cscmd_seekbof);
}

void tCSmjpgfilereader::SeekEnd() {
    Send(cscmd_seekeof);
}

void UseReaderLinkForEncodedVideo() {
    SetEncodedVideoReaderFactory([](const fs::path& name, PumpCallback pump,
                                    RunInThreadCallback run_in_thread) {
        return std::make_unique<tCSmjpgfilereader>(name, std::move(pump), std::move(run_in_thread));
    });
}

}  // namespace vdl::rec
