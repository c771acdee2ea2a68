#include "engine/camera/framepipeline.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <limits>
#include <string_view>
#include <utility>

#include <QImage>

#include "analysis/cameramotionsettings.h"
#include "analysis/motiondetection.h"
#include "engine/camera/camerahost.h"
#include "engine/camera/connectiontypes.h"
#include "engine/supervision/kickrequest.h"
#include "engine/supervision/pacing.h"
#include "engine/settings/tmaincontext.h"
#include "engine/camera/twebcam.h"
#include "engine/camera/twebcamsettings.h"
#include "platform/datetime.h"
#include "platform/finnish.h"
#include "platform/jpeg.h"

namespace vdl::engine {

namespace {

constexpr std::string_view kMjpgTag = "MJPG";
constexpr std::size_t kMjpgBlock = 48;

bool ContainsNoCase(std::string_view text, std::string_view lower_word) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find(lower_word) != std::string::npos;
}

}  // namespace

void StripMjpgHeaders(std::vector<std::uint8_t>& frame) {
    std::size_t from = 0;
    for (;;) {
        const auto it = std::search(frame.begin() + static_cast<std::ptrdiff_t>(from), frame.end(),
                                    kMjpgTag.begin(), kMjpgTag.end());
        if (it == frame.end()) return;
        const auto pos = static_cast<std::size_t>(it - frame.begin());
        const std::size_t end = std::min(frame.size(), pos + kMjpgBlock);
        frame.erase(it, frame.begin() + static_cast<std::ptrdiff_t>(end));
        // The bytes on either side of the cut may spell a new tag; nothing further back can.
        from = pos >= kMjpgTag.size() - 1 ? pos - (kMjpgTag.size() - 1) : 0;
    }
}

FramePipeline::FramePipeline(twebcam& camera, PipelineThread& thread, bool alarm_recording_thread)
    : camera_(camera), thread_(thread), alarm_recording_thread_(alarm_recording_thread) {}

FramePipeline::~FramePipeline() = default;

double FramePipeline::Now() const {
    return vdl::platform::ToDateTime(camera_.Clock().Now());
}

void FramePipeline::PaceFrame() {
    camera_.Alive = true;
    const auto settings = camera_.Settings();
    const tmaincontext& context = camera_.Host().Context();
    // Every thread but the self-paced one parks after each frame until the kick lets it
    // go on; the pass its last served frame brought lets it go on at once instead.
    const std::uint64_t pass = std::exchange(pass_, KickRequest::kNoPass);
    if (settings->ConnectionType() != kSelfPacedConnectionType) {
        if (context.Kick.PassHolds(pass)) {
            ++parks_passed_;
        } else {
            ++parks_waited_;
            thread_.SuspendSelf();
        }
    }
    if (thread_.GiveUp() || thread_.Terminated()) return;
    const bool auto_tune_off = context.AutoTuneOff.load();
    const auto wait = PacingWait(auto_tune_off, context.PacingDelay.load(), settings->FramePause(),
                                 context.GlobalFramePause.load());
    // With auto-tune on the thread always passes through its loop once, even with no delay.
    if (!auto_tune_off || wait.count() > 0) thread_.WaitPumping(wait);
}

bool FramePipeline::MotionDetectionRuns(const twebcamsettings& settings) const {
    if (settings.TripwireAsMotion()) return false;
    return frame_mode_ == kModeMotion || frame_mode_ == kModeNoMotion ||
           settings.PatrolPauseOnMotion() > 0;
}

std::shared_ptr<const vdl::analysis::CameraMotionSettings> FramePipeline::FetchMotionSettings() {
    auto settings = camera_.MotionSettings();
    if (!settings) settings = std::make_shared<const vdl::analysis::CameraMotionSettings>();
    // The live view shows the values of the selected camera; other cameras' threads must not
    // overwrite them with their own.
    tmaincontext& context = camera_.Host().Context();
    if (context.CurrentCamera.load() == camera_.Index() + 1) {
        context.MotionSettings.Set(settings->Values());
    }
    return settings;
}

void FramePipeline::ComparePictures(const QImage& previous, const QImage& current, bool bitmaps,
                                    const twebcamsettings& settings,
                                    const vdl::analysis::CameraMotionSettings& motion_settings) {
    CameraMotionState& state = camera_.Motion();
    state.HighlightBlockSize = 4 * motion_settings.CellSize();
    // The live view highlights the blocks of the frame before; the bitmap sources keep their
    // map as it is.
    if (!bitmaps) state.PreviousBlocks = state.Blocks;
    motion_level_ = 0;
    std::int32_t tripwire_score = 0;

    if (MotionDetectionRuns(settings)) {
        const auto result =
            bitmaps ? vdl::analysis::DetectMotionInBitmaps(previous, current, motion_settings,
                                                         state.Blocks)
                    : vdl::analysis::DetectMotion(previous, current, motion_settings, state.Blocks);
        motion_ = result.Detected();
        motion_level_ = result.score;
    }
    if (settings.TripwireAsMotion() || settings.CountTripwire()) {
        const bool was_active = camera_.TripwireActive.load();
        const auto result =
            bitmaps ? vdl::analysis::DetectTripwireInBitmaps(previous, current, motion_settings)
                    : vdl::analysis::DetectTripwire(previous, current, motion_settings);
        camera_.TripwireActive = result.Detected();
        tripwire_score = result.score;
        // A tripwire crossed for several frames in a row counts once.
        if (settings.CountTripwire() && !was_active && result.Detected() && crossing_sink_) {
            crossing_sink_();
        }
    }
    motion_level_ = std::max(motion_level_, tripwire_score);
    if (settings.TripwireAsMotion()) motion_ = camera_.TripwireActive.load();

    if (motion_) {
        quiet_frames_ = 0;
    } else if (quiet_frames_ < std::numeric_limits<std::int32_t>::max()) {
        ++quiet_frames_;
    }
    const std::uint8_t stored = camera_.Host().Context().QuietFrameCount.load();
    quiet_ = quiet_frames_ >= (stored == 0 ? 3 : stored);
}

bool FramePipeline::PrebufferKeeps(const twebcamsettings& settings) const {
    if (settings.PreAlarmSeconds() == 0 || camera_.Prebuffer() == nullptr) return false;
    if (camera_.ShouldRecordFrame()) return false;
    // Keep what may precede the frame that opens a recording: quiet frames before motion,
    // frames with motion before the quiet that the no-motion mode records.
    const std::uint8_t mode = camera_.EffectiveMode();
    return (mode == kModeMotion && !motion_) || (mode == kModeNoMotion && motion_);
}

void FramePipeline::FeedPrebuffer(std::span<const std::uint8_t> bytes,
                                  const twebcamsettings& settings) {
    if (PrebufferKeeps(settings)) camera_.Prebuffer()->Add(bytes);
}

void FramePipeline::BeginFrame() {
    frame_mode_ = camera_.EffectiveMode();
    no_motion_flag_ = true;
    motion_level_ = 0;
}

void FramePipeline::AnalyseJpegFrame(std::vector<std::uint8_t>& frame) {
    // The bytes go on with the frame event; the driver gets its buffer back empty in any case.
    std::vector<std::uint8_t> received = std::move(frame);
    frame.clear();
    ++frames_taken_;
    if (thread_.Terminated()) return;
    motion_ = false;
    if (received.empty()) return;
    const auto settings = camera_.Settings();
    if (ContainsNoCase(settings->ModelName(), "sony")) {
        StripMjpgHeaders(received);
        if (received.empty()) return;
    }
    BeginFrame();

    QImage current;
    try {
        current = vdl::analysis::DecodeQuarter(received, false);
    } catch (const std::exception&) {
        // A frame that does not decode is neither shown, recorded nor compared; the next
        // frame is compared with the last good one.
        return;
    }
    const Bytes last = camera_.LastFrame();
    QImage previous;
    std::shared_ptr<const vdl::analysis::CameraMotionSettings> motion_settings;
    if (last) {
        motion_settings = FetchMotionSettings();
        if (last == decoded_bytes_) {
            previous = decoded_picture_;
        } else {
            // Another road (a preview or alarm-recording thread of the camera) or the host
            // set the last frame: decode it here.
            try {
                previous = vdl::analysis::DecodeQuarter(*last, false);
            } catch (const std::exception&) {
                // Compared with nothing: no motion for this frame.
            }
        }
    }

    if (camera_.AlarmRecording.load()) motion_ = true;
    if (!alarm_recording_thread_ && last) {
        try {
            ComparePictures(previous, current, false, *settings, *motion_settings);
            FeedPrebuffer(received, *settings);
        } catch (const std::exception&) {
        }
    }

    const Bytes bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(received));
    decoded_bytes_ = bytes;
    decoded_picture_ = current;
    const Bytes last_picture =
        LastPictureOf(bytes, [&] { return vdl::platform::DecodeJpeg(*bytes); });
    HandOff([&] { DeliverJpegFrame(current, bytes); }, last_picture,
            [last_picture] { return last_picture; });
}

void FramePipeline::PassJpegFrame(std::vector<std::uint8_t>& frame) {
    std::vector<std::uint8_t> received = std::move(frame);
    frame.clear();
    ++frames_taken_;
    // Nothing is shown while an alarm recording runs: its own thread delivers the frames.
    if (thread_.Terminated() || camera_.AlarmRecording.load()) return;
    motion_ = false;
    if (received.empty()) return;
    BeginFrame();
    QImage current;
    try {
        current = vdl::analysis::DecodeQuarter(received, false);
        tprebuffer* buffer = camera_.Prebuffer();
        if (buffer != nullptr && camera_.Settings()->PreAlarmSeconds() != 0 &&
            !camera_.AlarmRecording.load()) {
            buffer->Add(received);
        }
    } catch (const std::exception&) {
        return;
    }
    const Bytes bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(received));
    const Bytes last_picture =
        LastPictureOf(bytes, [&] { return vdl::platform::DecodeJpeg(*bytes); });
    HandOff([&] { DeliverJpegFrame(current, bytes); }, last_picture,
            [last_picture] { return last_picture; });
}

void FramePipeline::OpenWindowAndNote() {
    camera_.Alive = true;
    if (!camera_.AlarmRecording.load()) {
        if ((frame_mode_ == kModeMotion && motion_) || (frame_mode_ == kModeNoMotion && quiet_)) {
            camera_.StartPostAlarmTimer();
        }
    }
    camera_.LastFrameTime = frame_time_;
    if (motion_) camera_.RestartPatrolTimer();
    no_motion_flag_ = !motion_;
}

CameraFrame& FramePipeline::FrameEvent(const QImage& picture, const Bytes& bytes) {
    // The one event of this road, filled afresh: its path keeps its room from frame to frame.
    event_.index = camera_.Index();
    event_.last_picture_path.assign(last_picture_path_);
    event_.motion_level = motion_level_;
    event_.no_motion = no_motion_flag_;
    event_.picture = picture;
    event_.bytes = bytes;
    event_.decoded.reset();
    return event_;
}

void FramePipeline::ReleaseFrameEvent() {
    event_.picture = QImage();
    event_.bytes.reset();
    event_.decoded.reset();
}

void FramePipeline::DeliverJpegFrame(const QImage& picture, const Bytes& bytes) {
    try {
        OpenWindowAndNote();
        if (motion_ && frame_mode_ == kModeMotion) camera_.MotionMarker = true;

        {
            const EventRelease release{*this};
            camera_.Host().JpegFrameArrived(FrameEvent(picture, bytes));
        }

        // Recorded as received: no re-encode on the recording road. The bytes are the
        // analysing thread's, alive until its file work is done.
        RecordFrame([this] { FlushPrebuffer(); },
                    [this, &bytes](bool) { WriteFrame(*bytes, frame_time_); });
        NoteLastPicture();
        RaiseAlarms(*frame_settings_);
        delivery_errors_.Succeeded();
    } catch (const std::exception& e) {
        NoteDeliveryFailure(e);
    }
}

FramePipeline::RecordChoice FramePipeline::ChooseRecording(std::uint8_t mode, bool alarm_recording,
                                                           bool motion, bool quiet) const {
    if (alarm_recording) return {true, true};
    switch (mode) {
        case kModeMotion:
            return {motion || camera_.ShouldRecordFrame(), true};
        case kModeNoMotion:
            return {quiet || camera_.ShouldRecordFrame(), true};
        case kModeRecordAll:
            return {true, false};
        default:
            return {false, true};
    }
}

bool FramePipeline::RecordsNow() const {
    return ChooseRecording(camera_.EffectiveMode(), camera_.AlarmRecording.load(),
                           delivered_motion_.load(), delivered_quiet_.load())
        .record;
}

void FramePipeline::RecordFrame(std::function<void()> flush, std::function<void(bool)> write) {
    const bool alarm_recording = camera_.AlarmRecording.load();
    const RecordChoice choice = ChooseRecording(frame_mode_, alarm_recording, motion_, quiet_);
    if (!choice.record) return;
    if (choice.flush_first) work_.flush = std::move(flush);
    work_.write = std::move(write);
    work_.alarm_recording = alarm_recording;
}

void FramePipeline::HandOff(const std::function<void()>& deliver, Bytes last_picture,
                            std::function<Bytes()> frame_picture) {
    work_ = {};
    // What the main thread's turn needs is made here: the settings, the frame's time and the
    // lastpic.jpg path.
    frame_settings_ = camera_.Settings();
    frame_time_ = Now();
    if (last_picture && frame_settings_ != path_settings_) {
        last_picture_file_ = camera_.CameraFolder() + "lastpic.jpg";
        path_settings_ = frame_settings_;
    }
    next_last_picture_ = std::move(last_picture);
    frame_picture_ = std::move(frame_picture);
    delivered_motion_ = motion_;
    delivered_quiet_ = quiet_;
    pass_ = KickRequest::kNoPass;
    thread_.Synchronize([this, &deliver] {
        deliver();
        // Served: unless something holds the sweeps, this thread's next park returns at once,
        // in the same main-thread turn instead of a kick of its own.
        if (camera_.Running.load()) pass_ = camera_.Host().Context().Kick.TakePass();
    });
    next_last_picture_.reset();
    frame_picture_ = nullptr;
    DoFileWork();
}

void FramePipeline::TakeAlarmPicture() {
    // Several alarms of one frame owe one picture.
    if (work_.alarm_picture || !frame_picture_) return;
    camera_.AlarmPicture().Owe();
    work_.alarm_picture = frame_picture_;
}

void FramePipeline::NoteLastPicture() {
    if (!next_last_picture_) return;
    last_picture_path_.assign(last_picture_file_);
    work_.last_picture = next_last_picture_;
}

void FramePipeline::DoFileWork() {
    FileWork work = std::move(work_);
    work_ = {};
    if (!work.flush && !work.write && !work.last_picture && !work.alarm_picture) return;
    std::lock_guard guard(camera_.Lock());
    // A write that fails (the hour file cannot be made) loses this frame only; the last
    // picture is still written.
    try {
        if (work.flush) work.flush();
        if (work.write) work.write(work.alarm_recording);
    } catch (const std::exception&) {
    }
    if (work.last_picture) WriteLastPicture(*work.last_picture);
    if (work.alarm_picture) {
        // The frame's lastpic.jpg, when it writes one, is its alarm picture already made.
        WriteAlarmPicture(work.last_picture, work.alarm_picture);
    }
}

void FramePipeline::NoteDeliveryFailure(const std::exception& e) {
    if (!delivery_errors_.Failed()) return;
    terrorlog& log = camera_.Host().Context().ErrorLog;
    if (!log.Enabled.load()) return;
    const auto now = vdl::platform::ToLocal(camera_.Clock().Now());
    log.Add(vdl::platform::FormatLongTime(now) + " - " + camera_.Settings()->Name() + " > " +
            e.what());
}

void FramePipeline::WriteFrame(std::span<const std::uint8_t> jpeg, double date_time) {
    auto& writer = camera_.Writer();
    writer.WriteJpeg(jpeg);
    writer.WriteTimestamp(date_time);
    writer.WriteBoundary();
}

void FramePipeline::FlushPrebuffer() {
    tprebuffer* buffer = camera_.Prebuffer();
    if (buffer == nullptr || buffer->Count() == 0) return;
    std::vector<std::uint8_t> work;
    double capture_time = 0;
    while (buffer->Pop(work, capture_time)) {
        WriteFrame(work, capture_time);
        work.clear();
    }
}

void FramePipeline::RaiseAlarms(const twebcamsettings& settings) {
    const bool motion_alarm =
        motion_ && (frame_mode_ == kModeMotion || settings.TripwireAsMotion());
    const bool quiet_alarm = quiet_ && frame_mode_ == kModeNoMotion;
    if (!motion_alarm && !quiet_alarm) return;
    CameraAlarms* alarms = camera_.Host().Context().AlarmManager;
    // The patrol's own moves would look like motion.
    if (alarms == nullptr || camera_.PatrolMoving.load()) return;
    // An alarm this frame raises takes the frame itself as its picture.
    struct DeliveredFrame {
        twebcam& camera;
        DeliveredFrame(twebcam& c, AlarmFrame& frame) : camera(c) {
            camera.DeliveredFrame = &frame;
        }
        ~DeliveredFrame() { camera.DeliveredFrame = nullptr; }
        DeliveredFrame(const DeliveredFrame&) = delete;
        DeliveredFrame& operator=(const DeliveredFrame&) = delete;
    } delivered(camera_, delivered_frame_);
    if (motion_alarm) alarms->MotionAlarm(camera_.Index());
    if (quiet_alarm) alarms->MotionAlarm(camera_.Index());
}

}  // namespace vdl::engine
