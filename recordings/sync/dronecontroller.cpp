/*
 * Plays recordings on command from a mailbox, one frame behind its reading. The timer takes a
 * request, HandleMessage runs it and posts the same record back as the answer. A seek finds the
 * place in the hour's file and reads one frame ahead into prepared_ without showing it; the next
 * show request draws that frame and reads the one after. The reader's position therefore carries
 * over from request to request, and a seek must have opened a reader before frames can follow.
 */
#include "recordings/sync/dronecontroller.h"

#include <cmath>
#include <filesystem>

#include "platform/jpeg.h"
#include "recordings/format/mjpgfilereader.h"
#include "recordings/format/stamps.h"
#include "recordings/player/playercontroller.h"

namespace vdl::rec {

namespace fs = std::filesystem;

namespace {

constexpr double kMinute = 1.0 / 1440;
constexpr int kMaxProbes = 40;

}  // namespace

DroneController::DroneController(DroneView& view, tefnsystem& mailbox, int reply_flag,
                                 int request_flag, std::string record_folder, DroneTools tools)
    : view_(view),
      mailbox_(mailbox),
      reply_flag_(reply_flag),
      request_flag_(request_flag),
      record_folder_(std::move(record_folder)),
      tools_(std::move(tools)) {}

// Returns false from the closing command on; later calls leave the mailbox alone.
bool DroneController::msgtimerTimer() {
    if (closed_) return false;
    if (mailbox_.FlagIsSet(request_flag_)) HandleMessage();
    return !closed_;
}

void DroneController::HandleMessage() {
    // The record is changed in place, so fields that no branch sets go back as they came. The
    // closing command is answered too.
    tefnmsgrec r = mailbox_.TakeRecord(request_flag_);
    try {
        switch (r.command) {
            case kCloseSlave:
                view_.HideWindow();
                r.status = kStatusDone;
                closed_ = true;
                break;
            case kSeekToTime:
                SeekToTime(r);
                break;
            case kShowNextFrame:
                ShowNextFrame(r);
                break;
            default:
                break;  // answered unchanged
        }
    } catch (const std::exception&) {
        // Whatever failed, the player gets its answer: nothing to show until the next seek.
        r.status = kStatusNotFound;
        r.reply_time = 0;
        view_.SetLabel(kFrameNotFound);
    }
    mailbox_.PostRecord(r, reply_flag_);
}

std::optional<rec::JpegPicture> DroneController::ReadWithRetry(double& time) {
    auto frame = reader_->ReadFrame(time);
    // A frame with time 0 is read past, at most twice; a missing frame ends the tries at once.
    // After three reads a frame may still come back with time 0.
    for (int again = 0; again < 2 && frame && time == 0; ++again) frame = reader_->ReadFrame(time);
    return frame;
}

void DroneController::SeekToTime(tefnmsgrec& r) {
    r.status = kStatusDone;
    // Slaves play motion-JPEG recordings only.
    const std::string file =
        (fs::path(record_folder_) / (rec::HourFileStamp(r.request_time) + ".mjpg")).string();
    // With an error code, a failing file check counts as no file instead of throwing.
    std::error_code ec;
    if (record_folder_.empty() || !fs::is_regular_file(file, ec)) {
        r.status = kStatusNoFile;
        r.reply_time = 0;
        view_.SetLabel(kNoRecordingsAtTime);
        return;
    }
    // The reader is kept while requests stay within the same hour. If opening throws, reader_
    // stays empty, so the next seek tries again although played_file_ is already set.
    if (file != played_file_ || !reader_) {
        reader_.reset();
        prepared_.reset();
        played_file_ = file;
        reader_ = tools_.open_reader ? tools_.open_reader(file)
                                     : std::make_unique<rec::MjpgFileReader>(file);
    }
    view_.SetLabel(kSearchingFrame);
    if (!LocateTime(r.request_time, r)) {
        r.status = kStatusNotFound;
        r.reply_time = 0;
        view_.SetLabel(kFrameNotFound);
        return;
    }
    // The scan has already read past the stamp it stopped at, so the reader steps back to fetch
    // that frame whole.
    reader_->StepBack();
    prepared_.reset();
    double t = 0;
    prepared_ = ReadWithRetry(t);
    prepared_time_ = prepared_ ? t : 0;
}

// Finds the first frame later than t. The times near both ends of the file give a first guess in
// percent; stamps are then probed until one lies less than a minute before t, and ScanToTime reads
// on from there. The first frame is skipped, and the second one's time serves as the start.
bool DroneController::LocateTime(double t, tefnmsgrec& r) {
    probes_ = 0;
    double skip = 0;
    reader_->Rewind();
    reader_->ReadFrame(skip);
    double t_start = 0;
    reader_->ReadFrame(t_start);
    reader_->SeekEnd();
    reader_->StepBack();
    reader_->StepBack();
    double t_end = 0;
    reader_->ReadFrame(t_end);

    if (t < t_start) {
        reader_->Rewind();
        r.reply_time = t_start;
        r.status = kStatusDone;
        return true;
    }
    // A frame in the first minute, or a file whose times give no span to estimate from, is
    // found by reading on from the start.
    if (t < t_start + kMinute || !(t_end > t_start)) {
        reader_->Rewind();
        ScanToTime(t, r);
        return true;
    }
    // Assumes frames are spread evenly: 15 minutes into a span of 60 gives 25.
    int n = static_cast<int>(std::trunc((t - t_start) * 100 / (t_end - t_start)));
    if (n > 100) n = 99;
    reader_->SetPercent(n);
    double probe = 0;
    if (!reader_->ReadTimestamp(probe)) probe = 0;
    int g = 20;
    for (;;) {
        // The jumps may never land within the minute, so their number is limited.
        if (++probes_ > kMaxProbes) {
            view_.SetLabel(kFrameNotFound);
            return false;
        }
        // The probe must lie before t, because the scan only goes forward.
        if (probe < t && t <= probe + kMinute) {
            ScanToTime(t, r);
            return true;
        }
        if (t > probe + kMinute) {
            // The first jump is a fifth of n, from 50 to 60, the next 18 percent. Below 10 a fixed
            // step is used, since 4 * 1.2 would truncate back to 4.
            n = n < 10 ? n + 3 : static_cast<int>(std::trunc(n * (100.0 + g) / 100));
        } else {
            n = n < 10 ? n - 1 : static_cast<int>(std::trunc(n * (100.0 - g) / 100));
            if (n > 100) n = 100;
        }
        g -= 2;
        reader_->SetPercent(n);
        if (!reader_->ReadTimestamp(probe)) probe = 0;
    }
}

void DroneController::ScanToTime(double t, tefnmsgrec& r) {
    double probe = 0;
    for (;;) {
        if (!reader_->ReadTimestamp(probe)) probe = 0;
        // A frame exactly at t is passed over. Time 0, also used for a failed read, ends the scan
        // and is reported as the file's end.
        if (probe == 0 || probe > t) break;
    }
    r.reply_time = probe;
    r.status = probe == 0 ? kStatusFileEnded : kStatusDone;
}

void DroneController::ShowFrame() {
    if (!prepared_) return;
    QImage picture = platform::DecodeJpeg(*prepared_);
    if (picture.isNull()) return;
    // Turned before the caption is drawn, so the caption stays upright.
    if (flip_ && tools_.rotate180) picture = tools_.rotate180(picture);
    if (tools_.draw_caption) {
        picture = picture.convertToFormat(QImage::Format_RGB888);
        tools_.draw_caption(picture, prepared_time_);
    }
    view_.ShowPicture(picture);
}

// Swallowing the failure here lets ShowNextFrame go on to the following frame.
void DroneController::RedrawFrame() {
    try {
        ShowFrame();
    } catch (const std::exception&) {
        // A picture that cannot be drawn is passed over.
    }
}

void DroneController::ShowNextFrame(tefnmsgrec& r) {
    RedrawFrame();
    // The label must be set before prepared_ is replaced, as it belongs to the frame just drawn.
    // The reply time below is that of the frame to be shown next.
    view_.SetLabel(prepared_ && prepared_time_ != 0 ? FrameTimeText(prepared_time_)
                                                    : std::string(kFrameNotFound));
    prepared_.reset();
    if (reader_) {
        double t = 0;
        prepared_ = ReadWithRetry(t);
        prepared_time_ = prepared_ ? t : 0;
    }
    if (prepared_) {
        r.status = kStatusDone;
        r.reply_time = prepared_time_;
    } else {
        // No further frame could be read, or no reader is open.
        r.status = kStatusNoFile;
        r.reply_time = 0;
    }
}

}  // namespace vdl::rec
