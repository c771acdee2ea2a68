/*
 * Drives playback of one recording: a reader is opened, frames are read on timer ticks or clicks,
 * and each picture is prepared and passed to the view. Slave players follow along, synced to the
 * shown frame after a step or jump, and stepped in turn with the main player while playing. A
 * working flag keeps the reader from being used by others during an extraction or a slave call,
 * and a finish asked for meanwhile is put off until that work ends. Walking to a neighbouring file
 * runs in two halves joined by a timer.
 */
#include "recordings/player/playercontroller.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>

#include <QPainter>

#include "platform/datetime.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/finnish.h"
#include "platform/jpeg.h"
#include "recordings/player/playerspeed.h"

namespace vdl::rec {

namespace fs = std::filesystem;

namespace {

bool IsEncodedVideo(const std::string& path) {
    std::string ext = fs::path(path).extension().string();
    // Lowered first so that ".FMPG" matches too. The unsigned char matters: tolower is undefined
    // for negative values other than EOF.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".fmpg";
}

void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Closed before the check so that a failure to flush the last buffered bytes, as on a full
    // disk, is noticed as well.
    out.close();
    if (!out) throw platform::VdlError("Tiedostoa ei voi kirjoittaa: " + path.string());
}

}  // namespace

std::string FrameTimeText(double time) {
    const auto t = platform::DecodeDateTime(time);
    return "Ruudun aika" + platform::FormatShortTime(t) + "  " + platform::FormatShortDate(t);
}

std::string ExtractedName(const std::string& stem, int number) {
    std::string digits = std::to_string(number);
    // Pads and never cuts: 7 gives "-00007" and 123456 keeps its six digits. Without the test 5 -
    // 6 would wrap to a huge unsigned count.
    if (digits.size() < 5) digits.insert(0, 5 - digits.size(), '0');
    return stem + "-" + digits + ".jpg";
}

PlayerController::PlayerController(PlayerView& view, PlayerTools tools)
    : view_(view), tools_(std::move(tools)) {}

PlayerController::~PlayerController() {
    CloseReader();
}

// This guard may nest. Only the one that found working_ false clears it, so an inner Hold leaves
// the outer work's flag up.
PlayerController::Hold::Hold(PlayerController& controller)
    : c(controller), outer(!controller.working_) {
    c.working_ = true;
}

PlayerController::Hold::~Hold() {
    if (!outer) return;
    c.working_ = false;
    // working_ must be down before this call, or FinishPlayback would merely mark itself pending
    // again.
    if (c.finish_pending_) c.FinishPlayback();
}

// Unlike Hold this refuses to nest. It throws before setting anything, and as its destructor then
// does not run, the flag of the work already going on stays up.
PlayerController::Work::Work(PlayerController& controller) : c_(controller) {
    if (c_.working_) throw platform::VdlError(kPlayerBusy);
    c_.working_ = true;
}

PlayerController::Work::~Work() {
    c_.working_ = false;
    if (c_.finish_pending_) c_.FinishPlayback();
}

void PlayerController::CloseReader() {
    if (!reader_) return;
    try {
        reader_->Close();
    } catch (const std::exception&) {
        // The reader goes whatever its link says.
    }
    reader_.reset();
}

// A failed open leaves reader_ empty, and the methods that read take that as nothing to play.
void PlayerController::OpenReader() {
    CloseReader();
    encoded_ = IsEncodedVideo(played_file_);
    try {
        if (tools_.open_reader) reader_ = tools_.open_reader(played_file_);
    } catch (const std::exception&) {
        reader_.reset();
        view_.ShowMessage(kErrorOpeningFile);
    }
}

void PlayerController::PlayFile(const std::string& path, bool autoplay, bool flip,
                                double start_time) {
    if (working_) {
        view_.ShowMessage(kPlayerBusy);
        return;
    }
    Open(path, autoplay, flip, start_time, true);
}

// Refused while another camera file is held; FinishPlayback clears camera_mode_ and lets the next
// one in. Open gets show_first false here, so without autoplay or a start time no frame is shown.
bool PlayerController::PlayCameraFile(const std::string& path, bool autoplay, int browser_index,
                                      int camera, const std::string& camera_name, bool flip,
                                      double start_time) {
    if (camera_mode_) return false;
    if (working_) {
        view_.ShowMessage(kPlayerBusy);
        return false;
    }
    prepared_.reset();
    camera_mode_ = true;
    camera_ = camera;
    browser_index_ = browser_index;
    view_.SetCaption(camera_name);
    Open(path, autoplay, flip, start_time, false);
    return true;
}

void PlayerController::Open(const std::string& path, bool autoplay, bool flip, double start_time,
                            bool show_first) {
    // Whatever was open goes first, its reader closed (the reader program and its ports) and
    // its slaves closed.
    StopPlayback();
    CloseReader();
    if (slaves_) slaves_->CloseSlaves();
    prepared_.reset();
    played_file_ = path;
    flip_ = flip;
    OpenReader();
    try {
        if (start_time != 0) SkipToTime(start_time);
        if (autoplay) {
            // playbtnClick toggles, so this starts playback only because StopPlayback above has
            // cleared playing_.
            playbtnClick();
        } else if (start_time != 0) {
            // Next reads one frame beyond the one SkipToTime ended on, and back returns to it:
            // after ending on 10:00:10 this shows 10:00:15 and then 10:00:10.
            nextbtnClick();
            prevbtnClick();
        } else if (show_first) {
            firstbtnClick();
        }
    } catch (const std::exception& e) {
        view_.ShowMessage(e.what());
    }
    MMSlider1Change(slider_position_);
}

void PlayerController::FinishPlayback() {
    if (working_) {
        // The reader is read further down the stack: it closes when the work ends.
        finish_pending_ = true;
        // Playback halts at once, but camera_mode_ stays set until the real finish, so
        // PlayCameraFile goes on refusing until then.
        StopPlayback();
        return;
    }
    finish_pending_ = false;
    camera_mode_ = false;
    StopPlayback();
    CloseReader();
    prepared_.reset();
    if (slaves_) slaves_->CloseSlaves();
}

// There are three results: nullopt when no frame came, a null image for a damaged JPEG that still
// counts as a frame, or the picture. For encoded video a null bitmap is taken as no frame.
std::optional<QImage> PlayerController::ReadPicture(double& time) {
    if (!reader_) return std::nullopt;
    if (encoded_) {
        QImage bitmap = reader_->ReadBitmap(time);
        if (bitmap.isNull()) return std::nullopt;
        return bitmap;
    }
    const auto jpeg = reader_->ReadFrame(time);
    if (!jpeg) return std::nullopt;
    try {
        return platform::DecodeJpeg(*jpeg);
    } catch (const std::exception&) {
        return QImage();  // a damaged picture: a frame, but nothing to show
    }
}

// Passes over frames without a time, reading three at most. If the third has none either it is
// returned with time 0; if the data ends first the result is empty.
std::optional<QImage> PlayerController::ReadWithRetry(double& time) {
    auto frame = ReadPicture(time);
    for (int again = 0; again < 2 && frame && time == 0; ++again) frame = ReadPicture(time);
    return frame;
}

// Reads forward from the present position until a frame is strictly later than t. With frames at
// 10:00:00, 10:00:05 and 10:00:10 and t at 10:00:05 it ends having read 10:00:10. A frame with
// time 0 does not end the search.
void PlayerController::SkipToTime(double t) {
    if (!reader_) return;
    double frame_time = 0;
    while (!(t < frame_time)) {
        double read = 0;
        const bool got = encoded_ ? !reader_->ReadBitmap(read).isNull()
                                  : reader_->ReadFrame(read).has_value();
        if (!got) {
            if (encoded_) {
                reader_->ReadBitmap(read);
            } else {
                reader_->ReadFrame(read);
            }
            return;
        }
        frame_time = read;
    }
}

// The order counts: levels first, then the half turn, and the caption last, so that its text is
// neither altered by the levels nor turned upside down.
QImage PlayerController::BuildPicture(const QImage& frame, double time) const {
    QImage picture = frame;
    if (enhance_ && (clip_ != 0 || blend_ != 0) && tools_.auto_levels) {
        picture = frame.convertToFormat(QImage::Format_RGB888);
        tools_.auto_levels(picture, clip_, blend_);
    }
    if (flip_ && tools_.rotate180) picture = tools_.rotate180(picture);
    if (tools_.captions_on && tools_.draw_caption && tools_.captions_on()) {
        if (picture.format() != QImage::Format_RGB888 && picture.format() != QImage::Format_RGB32)
            picture = picture.convertToFormat(QImage::Format_RGB888);
        tools_.draw_caption(picture, time);
    }
    return picture;
}

void PlayerController::ShowFrame(const QImage& frame) {
    if (frame.isNull() || frame.width() == 0 || frame.height() == 0) return;
    try {
        view_.ShowPicture(BuildPicture(frame, current_time_));
    } catch (const std::exception&) {
        // A picture that cannot be drawn is passed over.
    }
}

void PlayerController::UpdatePositionDisplay() {
    // While the slider is being dragged its position is left alone, or the display would pull it
    // away from the user.
    if (!tracking_ && reader_) view_.SetPosition(reader_->GetPercent());
    if (current_time_ != 0) view_.SetTimeText(FrameTimeText(current_time_));
}

void PlayerController::Step(bool back) {
    if (!reader_ || working_) return;
    if (back) reader_->StepBack();
    double t = 0;
    const auto frame = ReadWithRetry(t);
    if (!frame) return;
    // Set before the calls below, since the caption, the time text and the slaves' sync all take
    // the time from current_time_.
    current_time_ = t;
    ShowFrame(*frame);
    UpdatePositionDisplay();
    SyncSlavesToTime();
}

void PlayerController::nextbtnClick() {
    Step(false);
}

void PlayerController::prevbtnClick() {
    Step(true);
}

void PlayerController::playbtnClick() {
    // During other work playback can be stopped but not started.
    if (working_ && !playing_) return;
    playing_ = !playing_;
    view_.SetTimer(PlayerTimer::Slide, playing_);
    view_.SetPlayDown(playing_);
    // With slaves the main player's next frame is read ahead, because its time is needed to decide
    // whose turn it is. A frame still held from before a pause is kept; reading another would skip
    // it.
    if (playing_ && slaves_ && slaves_->Count() > 0 && !prepared_) {
        double t = 0;
        prepared_ = ReadWithRetry(t);
        next_time_ = prepared_ ? t : 0;
    }
}

void PlayerController::StopPlayback() {
    view_.SetPlayDown(false);
    view_.SetTimer(PlayerTimer::Slide, false);
    playing_ = false;
}

void PlayerController::stopbtnClick() {
    StopPlayback();
}

void PlayerController::slidetimerTimer() {
    // Switched off first and on again only after the frame is done, so ticks do not pile up when a
    // frame takes longer than the interval.
    view_.SetTimer(PlayerTimer::Slide, false);
    if (changing_file_ || tracking_ || !playing_ || working_) return;
    try {
        if (slaves_ && slaves_->Count() > 0) {
            StepEarliest();
            // If playback was stopped during the step, the next tick finds playing_ false and
            // leaves the timer off.
            view_.SetTimer(PlayerTimer::Slide, true);
            return;
        }
        if (!reader_) return;
        double t = 0;
        if (const auto frame = ReadPicture(t)) {
            current_time_ = t;
            UpdatePositionDisplay();
            ShowFrame(*frame);
            view_.SetTimer(PlayerTimer::Slide, true);
            return;
        }
        // Looked at before the percent, so an empty file gets its own message and not the
        // end-of-file text.
        if (reader_->GetSize() == 0) {
            StopPlayback();
            view_.ShowMessage(kEmptyFileMessage);
        } else if (reader_->GetPercent() == 100 || !ReadPicture(t)) {
            // The percent is an estimate: a second read finding nothing is the end too.
            StopPlayback();
            view_.SetTimeText(kEndOfFileText);
        } else {
            view_.SetTimer(PlayerTimer::Slide, true);
        }
    } catch (const std::exception& e) {
        // A reader that fails (its link gone) stops playback with one message, not one a tick.
        StopPlayback();
        view_.ShowMessage(e.what());
    }
}

void PlayerController::MMSlider1Change(int position) {
    // A position of 0 becomes 1 and 150 becomes 100 before the interval is worked out.
    slider_position_ = std::clamp(position, 1, 100);
    interval_ = SlideIntervalFor(slider_position_);
    view_.SetSpeed(interval_, SpeedHint(interval_));
}

void PlayerController::psliderTrackEnd(int position) {
    // Taken before stopbtnClick clears playing_, so that playback can go on after the jump.
    const bool was_down = playing_;
    stopbtnClick();
    tracking_ = false;
    if (!reader_ || working_) return;
    for (int i = 0; i < 3; ++i) {
        try {
            reader_->SetPercent(position);
        } catch (const std::exception&) {
            // A failed jump leaves the position where it was.
        }
    }
    reader_->StepBack();
    double t = 0;
    const auto frame = ReadWithRetry(t);
    if (!frame) return;
    current_time_ = t;
    ShowFrame(*frame);
    // Only the text is updated: UpdatePositionDisplay would also move the slider from where the
    // user let it go.
    if (current_time_ != 0) view_.SetTimeText(FrameTimeText(current_time_));
    SyncSlavesToTime();
    // Comes after the sync, which discards the frame read ahead. Started earlier, playback would
    // lose the frame that playbtnClick prepares.
    if (was_down) playbtnClick();
}

// First half of the walk: the reader is closed, the browser is put back on this player's camera
// and index, and a timer is set for FileTimer to finish. changing_file_ stays up in between, so
// slide ticks and further clicks do nothing; an exception lowers it, as otherwise no later walk
// could start.
void PlayerController::ChangeFile(bool next) {
    if (changing_file_ || !CanWalk() || working_) return;
    changing_file_ = true;
    try {
        was_playing_ = playing_;
        StopPlayback();
        CloseReader();
        if (tools_.current_camera && tools_.select_camera &&
            tools_.current_camera() != camera_)
            tools_.select_camera(camera_);
        browser_->SelectIndex(browser_index_);
        view_.SetTimer(next ? PlayerTimer::Next : PlayerTimer::Prev, true);
    } catch (...) {
        changing_file_ = false;
        throw;
    }
}

void PlayerController::FileTimer(bool next) {
    view_.SetTimer(next ? PlayerTimer::Next : PlayerTimer::Prev, false);
    // Lowers changing_file_ on each way out, also when the browser throws.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{changing_file_};
    if (!browser_) return;
    if (next) {
        browser_->SelectNext();
    } else {
        browser_->SelectPrevious();
    }
    browser_index_ = browser_->CurrentIndex();
    const std::string file = browser_->CurrentFile();
    // An unchanged name means there was nowhere further to go. The same file is then opened again
    // below, because ChangeFile has closed its reader.
    if (file != played_file_) {
        played_file_ = file;
    } else {
        view_.ShowMessage(next ? kAlreadyLastFile : kAlreadyFirstFile);
    }
    OpenReader();
    SyncSlavesToTime();
    if ((!slaves_ || slaves_->Count() == 0) && was_playing_) {
        if (next) {
            view_.SetTimer(PlayerTimer::Kickoff, true);
        } else {
            kickofftimerTimer();
        }
    }
}

void PlayerController::kickofftimerTimer() {
    view_.SetTimer(PlayerTimer::Kickoff, false);
    if (working_) return;
    // Set directly, since playbtnClick toggles and would stop a playback that is already on.
    playing_ = true;
    view_.SetPlayDown(true);
    view_.SetTimer(PlayerTimer::Slide, true);
}

void PlayerController::SetFlip(bool on) {
    flip_ = on;
    RedrawCurrentFrame();
}

void PlayerController::SetEnhance(bool on) {
    enhance_ = on;
    RedrawCurrentFrame();
}

// The shown frame is not kept, so it is read again: from frame 5, next shows 6 and back shows 5
// with the new settings. During playback the following frames pick the settings up by themselves.
void PlayerController::RedrawCurrentFrame() {
    if (playing_ || working_) return;
    nextbtnClick();
    prevbtnClick();
}

void PlayerController::SyncSlavesToTime() {
    if (!slaves_ || slaves_->Count() == 0) return;
    next_time_ = current_time_;
    // Stepping and jumping happen while stopped: a frame read ahead before them is stale.
    prepared_.reset();
    // A finish asked for during the sync is only noted and runs when hold is destroyed, so on
    // return reader_ may be gone.
    Hold hold(*this);
    slaves_->SyncToTime(current_time_);
}

// Does one turn. A k above 0 steps that slave; otherwise the main player shows the frame it holds
// and reads the next. With 10:00:05 held and 10:00:06 following, it shows the former and leaves
// 10:00:06 in next_time_ for the next comparison.
void PlayerController::StepEarliest() {
    if (!slaves_) return;
    const int k = slaves_->EarliestNextPlayer(next_time_);
    if (k > 0) {
        Hold hold(*this);
        slaves_->StepSlave(k);
        return;
    }
    // Set before the display calls, which take their time from current_time_; next_time_ still
    // belongs to the held frame here.
    current_time_ = next_time_;
    if (prepared_) {
        UpdatePositionDisplay();
        ShowFrame(*prepared_);
        prepared_.reset();
    }
    double t = 0;
    prepared_ = ReadWithRetry(t);
    next_time_ = prepared_ ? t : 0;
}

void PlayerController::SaveRecordingAs(const std::string& target) {
    if (played_file_.empty()) return;
    fs::path to(target);
    // Copying 2024050714.fmpg to "front" gives front.fmpg, so the copy is still recognised as
    // encoded video.
    if (!to.has_extension()) to += fs::path(played_file_).extension();
    std::error_code ec;
    // Compares the files rather than their names, so a link or another spelling of the path is
    // caught too. A target that does not exist yet gives false with the error in ec, and the copy
    // goes on.
    if (fs::equivalent(played_file_, to, ec))
        throw platform::VdlError(kSameFileMessage);
    if (!platform::CopyWholeFile(played_file_, to))
        throw platform::VdlError("Tiedoston kopiointi epäonnistui: " + to.string());
}

void PlayerController::ExtractJpegs(const std::string& folder, ProgressSink& progress) {
    if (!reader_) return;
    Work work(*this);
    reader_->SetPercent(1);
    double t = 0;
    auto frame = reader_->ReadFrame(t);
    std::string stem = fs::path(played_file_).filename().string();
    // Cut at the first dot: "2024050714.mjpg" gives "2024050714". A name without a dot is kept
    // whole.
    stem = stem.substr(0, stem.find('.'));
    progress.Begin("JPEG:n poimiminen MJPEG tiedostosta");
    // Ends the progress display on a throw as well. It is destroyed before work, so the display is
    // closed before a pending finish runs.
    struct End {
        ProgressSink& p;
        ~End() { p.End(); }
    } end{progress};
    const bool captions = tools_.captions_on && tools_.draw_caption && tools_.captions_on();
    // finish_pending_ is watched because a finish asked for meanwhile cannot run until work is
    // destroyed; leaving the loop lets it through after the current picture.
    for (int number = 1; frame && !progress.Cancelled() && !finish_pending_; ++number) {
        std::vector<std::uint8_t> bytes = std::move(*frame);
        if (captions) {
            try {
                QImage picture =
                    platform::DecodeJpeg(bytes).convertToFormat(QImage::Format_RGB888);
                tools_.draw_caption(picture, t);
                // bytes is replaced only by this last step, so a failure in decoding, drawing or
                // encoding leaves the recorded picture whole.
                bytes = platform::EncodeJpeg(picture, 90);
            } catch (const std::exception&) {
                // A picture that cannot be decoded is written as it was recorded.
            }
        }
        WriteBytes(fs::path(folder) / ExtractedName(stem, number), bytes);
        progress.SetLabel("Tiedoston poiminta" + std::to_string(number));
        progress.SetBar(reader_->GetPercent());
        frame = reader_->ReadFrame(t);
    }
}

bool PlayerController::PrepareAvi(QSize& size, double& start, double& end) {
    if (!reader_) return false;
    reader_->SetPercent(1);
    double t = 0;
    auto frame = ReadPicture(t);
    if (frame && t == 0) frame = ReadPicture(t);
    if (!frame || frame->isNull()) {
        view_.ShowMessage(kEmptyFileMessage);
        return false;
    }
    avi_time_ = t;
    size = frame->size();
    // The range offered is the clock hour of the frame found. Times count in days, so 14:23:45
    // gives 14:00:00 as the start, and adding 1/24 less 1/86400 gives 14:59:59 as the end.
    auto hour = platform::DecodeDateTime(t);
    hour.minute = hour.second = hour.millisecond = 0;
    start = platform::EncodeDateTime(hour);
    end = start + 1.0 / 24 - 1.0 / 86400;
    return true;
}

// True means that bitmap is to be used, false that the export is over. The bitmap belongs to the
// caller, and a damaged frame is not drawn on it, so what it held before stays.
bool PlayerController::AviNextFrame(int frame_number, QImage& bitmap, ProgressSink& progress) {
    double t = 0;
    auto frame = ReadPicture(t);
    if (!frame || progress.Cancelled() || finish_pending_) return false;
    avi_time_ = t;
    // Both ends belong to the range: from 14:10:00 to 14:20:00, a frame at 14:09:58 is passed over
    // and one at 14:20:00 kept. Frames without a time cannot be compared and are let through.
    while (avi_time_ != 0 && (avi_time_ < avi_start_ || avi_time_ > avi_end_)) {
        progress.SetLabel("Ohita ruutuja...");
        frame = ReadPicture(t);
        if (!frame) return true;  // the bitmap stays; the next call ends the export
        avi_time_ = t;
    }
    // Turned first, then drawn over the whole bitmap: every frame gets the first one's size.
    QImage picture = *frame;
    if (flip_ && tools_.rotate180 && !picture.isNull()) picture = tools_.rotate180(picture);
    if (!picture.isNull()) {
        // The block ends the painter before the caption is drawn, since Qt allows one active
        // painter at a time on an image.
        QPainter painter(&bitmap);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(bitmap.rect(), picture);
    }
    if (tools_.captions_on && tools_.draw_caption && tools_.captions_on())
        tools_.draw_caption(bitmap, avi_time_);
    progress.SetLabel("Käsitellään ruutua " + std::to_string(frame_number));
    return true;
}

}  // namespace vdl::rec
