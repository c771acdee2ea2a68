#pragma once
// The frame road of one acquisition thread: a driver that has completed a frame hands it
// here. The road paces the thread (it parks until the kick resumes it, or goes on at once
// with the pass its last served frame brought while nothing held the sweeps, then waits the
// pacing delay), analyses the frame on the thread (quarter-size decodes of this and the
// previous frame, the motion and tripwire comparisons, the count of quiet frames, the
// pre-alarm feed) and delivers it on the main thread through the thread's hand-off: the
// recording window, the frame event and the decisions (what to record, the motion alarm).
// Right after the hand-off returns, the thread itself does the file work the delivery
// decided, under the camera lock and in this order: the pre-alarm frames, the frame's record
// in the hour file, lastpic.jpg, and lastalm.jpg when the delivery raised an alarm: the
// frame's own picture (compressed here when it arrived decoded).
//
// One FramePipeline per acquisition thread; it keeps the per-thread state (quiet frames,
// the last picture path, the bitmap frame counter). Every method runs on that thread except
// the Deliver steps, which run on the main thread inside the hand-off while the thread
// waits, so the two never overlap.
//
// The comparisons use the camera's own motion settings snapshot (twebcam::MotionSettings),
// never a record that other camera threads write. The pre-alarm buffer takes its own lock,
// so a port-mode preview thread may feed it while the alarm-recording thread empties it.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <QImage>

#include "engine/camera/alarmpicture.h"
#include "engine/camera/camerahost.h"
#include "engine/camera/framejpeg.h"
#include "engine/camera/recordingwindow.h"
#include "engine/helpers/errorrun.h"
#include "engine/streams/decodedframe.h"

namespace vdl::analysis {
class CameraMotionSettings;
}

namespace vdl::engine {

class twebcam;
class twebcamsettings;

// What the frame road needs of the thread it runs on.
class PipelineThread {
  public:
    virtual ~PipelineThread() = default;
    virtual bool Terminated() const = 0;
    // The current connection is being abandoned (the watchdog fired).
    virtual bool GiveUp() const = 0;
    // Parks the thread until the kick (or a stop) resumes it.
    virtual void SuspendSelf() = 0;
    // Pumps the thread's loop for ms; returns early on terminate or give-up.
    virtual void WaitPumping(std::chrono::milliseconds ms) = 0;
    // Runs fn on the main thread and waits for it (dropped once the thread is terminated).
    virtual void Synchronize(const std::function<void()>& fn) = 0;
};

// Removes every 48-byte block that begins with "MJPG" (the stream headers some cameras put
// inside their frames), as often as one is found; a block cut short by the end of the frame
// goes whole.
void StripMjpgHeaders(std::vector<std::uint8_t>& frame);

class FramePipeline {
  public:
    // Every frame counts toward the last picture on the bitmap road from this many on.
    static constexpr int kBitmapLastPictureEvery = 30;

    FramePipeline(twebcam& camera, PipelineThread& thread, bool alarm_recording_thread);
    ~FramePipeline();
    FramePipeline(const FramePipeline&) = delete;
    FramePipeline& operator=(const FramePipeline&) = delete;

    // The pacing wait after a completed frame.
    void PaceFrame();
    // JPEG road: analyse and deliver the frame (its bytes as received). The bytes move into
    // the frame event, so frame is left empty; a frame that does not decode is dropped (the
    // next one goes on normally). Raises only what the road does not swallow itself; the
    // drivers swallow that.
    void AnalyseJpegFrame(std::vector<std::uint8_t>& frame);
    // Port-mode preview road: delivered without motion analysis. Leaves frame empty too.
    void PassJpegFrame(std::vector<std::uint8_t>& frame);
    // Bitmap road: a BMP file (capture devices, the Windows Media player). Leaves bmp empty.
    void AnalyseBitmapFrame(std::vector<std::uint8_t>& bmp);
    // The same road for the "BM" files a maker control assembles from its picture header and
    // rows. Leaves bmp empty.
    void AnalyseDibFrame(std::vector<std::uint8_t>& bmp);
    // The bitmap road for a picture a control or capture device has decoded in memory: the
    // same comparison, recording, lastpic.jpg and pre-alarm buffer as its BMP file would get,
    // without the file being made and read back (a BMP only when the pre-alarm buffer keeps
    // the frame).
    void AnalyseBitmapPicture(const streams::DecodedFrame& frame);
    // Where a decoded picture goes: the bitmap road (the stream players) records it here as a
    // JPEG picture and feeds the pre-alarm buffer; the stream getters' pictures are only
    // compared, shown and written as lastpic.jpg (the getter's packets are the recording).
    enum class DecodedRoad { kBitmap, kGetter };
    // A picture already decoded in memory, on the thread that has it: compared on its quarter
    // picture with the road's previous one, delivered with the quarter picture; its full
    // picture and JPEG bytes are made only for what needs them (the recording, lastpic.jpg on
    // every 30th frame, the pre-alarm buffer when it keeps the frame, the main thread's
    // consumers through the frame event).
    void AnalyseDecodedFrame(const streams::DecodedFrame& frame, DecodedRoad road);
    // Whether a frame or packet that arrives now is recorded: the rule of the recording mode,
    // the recording window and the motion of the last frame handed over. Any thread (a
    // getter's packets are recorded on its reading thread while this thread analyses).
    bool RecordsNow() const;

    // The bitmap-delivering drivers set it to 30 before every connection, so the first frame
    // of each connection writes lastpic.jpg.
    void SetBitmapFrameCounter(int n) { bitmap_frame_counter_ = n; }

    // Called on the acquisition thread when the tripwire becomes crossed while the camera
    // counts crossings: a crossing that lasts several frames calls it once. The owner wires
    // it to the camera's tripwire counter.
    void SetTripwireCrossingSink(std::function<void()> sink) { crossing_sink_ = std::move(sink); }

    // The motion result of the last analysed frame (for tests and the drivers' status).
    bool Motion() const { return motion_; }
    bool Quiet() const { return quiet_; }
    std::int32_t MotionLevel() const { return motion_level_; }
    const std::string& LastPicturePath() const { return last_picture_path_; }
    // Frames the drivers have handed to the JPEG roads so far (any thread may read it).
    std::uint64_t FramesTaken() const { return frames_taken_.load(); }
    // The thread's parks after a frame: those that waited for the kick, and those that a
    // pass from the last served frame let go on at once (any thread may read them).
    std::uint64_t ParksWaited() const { return parks_waited_.load(); }
    std::uint64_t ParksPassed() const { return parks_passed_.load(); }

  private:
    using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;

    bool MotionDetectionRuns(const twebcamsettings& settings) const;
    // The camera's own comparison settings; also shown by the live view when the camera is
    // the current one.
    std::shared_ptr<const vdl::analysis::CameraMotionSettings> FetchMotionSettings();
    // The motion and tripwire comparisons of one frame pair and the count of quiet frames.
    void ComparePictures(const QImage& previous, const QImage& current, bool bitmaps,
                         const twebcamsettings& settings,
                         const vdl::analysis::CameraMotionSettings& motion_settings);
    // Whether the pre-alarm buffer keeps the frame being analysed.
    bool PrebufferKeeps(const twebcamsettings& settings) const;
    void FeedPrebuffer(std::span<const std::uint8_t> bytes, const twebcamsettings& settings);
    // The state a frame that is analysed starts with: the camera's recording mode of the
    // moment, no motion noted yet and a motion level of 0.
    void BeginFrame();

    // Main-thread steps of a delivery.
    void DeliverJpegFrame(const QImage& picture, const Bytes& bytes);
    // Hands a decoded frame over, with lastpic.jpg's bytes on every 30th frame.
    void HandOffDecoded(const std::shared_ptr<const FrameJpeg>& frame, DecodedRoad road);
    // The bitmap road after its frame began: bmp is the frame's BMP file when it came as one.
    void BitmapRoad(const streams::DecodedFrame& frame, const std::vector<std::uint8_t>* bmp);
    void DeliverDecodedFrame(const std::shared_ptr<const FrameJpeg>& frame, DecodedRoad road);
    // A delivery step that failed: the first failure of a run goes to the error log with the
    // camera's name.
    void NoteDeliveryFailure(const std::exception& e);
    // What a delivery's main-thread step leaves for this thread: done by DoFileWork right
    // after the hand-off, under the camera lock.
    struct FileWork {
        std::function<void()> flush;  // the pre-alarm frames first; empty: none
        std::function<void(bool)> write;  // the frame's record; empty: not recorded
        bool alarm_recording = false;     // what write is given: an alarm recording runs
        Bytes last_picture;           // what lastpic.jpg becomes; null: it stays
        // The frame's picture as lastpic.jpg has it, for lastalm.jpg; empty: no alarm took it.
        std::function<Bytes()> alarm_picture;
    };
    // Hands the frame to the main thread (deliver runs there, inside the hand-off) and then
    // does the file work the delivery decided. last_picture: the bytes this frame writes as
    // lastpic.jpg, made on this thread beforehand (null when the frame writes none);
    // frame_picture: makes the frame's picture as lastpic.jpg would have it, on this thread,
    // when an alarm takes the frame. A hand-off dropped at a stop leaves no work.
    void HandOff(const std::function<void()>& deliver, Bytes last_picture,
                 std::function<Bytes()> frame_picture);
    // Main thread, inside the delivery (through DeliveredFrame): an alarm took the frame.
    void TakeAlarmPicture();
    void DoFileWork();
    // The bytes lastpic.jpg gets from a frame: the frame as received, or with the caption
    // drawn on the full-size picture (full_picture is only asked for then).
    Bytes LastPictureOf(const Bytes& jpeg, const std::function<QImage()>& full_picture) const;
    // The bitmap roads write lastpic.jpg on every 30th frame only; null for the others (and
    // then neither the bytes nor the full picture are asked for).
    Bytes EveryThirtiethLastPicture(const std::function<Bytes()>& jpeg,
                                    const std::function<QImage()>& full_picture);
    // Main thread: the frame's last picture is noted for the next frame event and becomes
    // the file work's.
    void NoteLastPicture();
    // Compares a decoded frame with the previous one of its road when the camera asks for it.
    void CompareDecoded(const streams::DecodedFrame& current, const twebcamsettings& settings);
    void OpenWindowAndNote();
    // The frame event of the frame being delivered, with its picture and bytes; the road
    // keeps one and lets its picture and bytes go again once it is delivered.
    CameraFrame& FrameEvent(const QImage& picture, const Bytes& bytes);
    void ReleaseFrameEvent();
    struct EventRelease {
        FramePipeline& road;
        ~EventRelease() { road.ReleaseFrameEvent(); }
    };
    // The recording rule for a frame in the given mode: whether it is recorded, and whether
    // the pre-alarm frames go first.
    struct RecordChoice {
        bool record = false;
        bool flush_first = true;
    };
    RecordChoice ChooseRecording(std::uint8_t mode, bool alarm_recording, bool motion,
                                 bool quiet) const;
    // Decides, as the recording mode and window say, whether the frame is recorded and
    // whether the pre-alarm frames go first; the file work then runs flush and
    // write(alarm_recording) on the camera's thread. The functions may refer to what the
    // analysing thread holds until its file work is done.
    void RecordFrame(std::function<void()> flush, std::function<void(bool)> write);
    void WriteFrame(std::span<const std::uint8_t> jpeg, double date_time);
    void FlushPrebuffer();
    void FlushBitmapPrebuffer();
    // Replaces lastpic.jpg, under the camera lock the caller holds.
    void WriteLastPicture(std::span<const std::uint8_t> picture);
    // Replaces lastalm.jpg with the frame's picture (made already, or made now by make), under
    // the camera lock the caller holds, and pays the write the alarm owes, however it ends.
    void WriteAlarmPicture(const Bytes& made, const std::function<Bytes()>& make);
    void RaiseAlarms(const twebcamsettings& settings);
    double Now() const;

    twebcam& camera_;
    PipelineThread& thread_;
    const bool alarm_recording_thread_;
    std::function<void()> crossing_sink_;

    bool motion_ = false;
    bool quiet_ = false;
    // motion_ and quiet_ of the last frame handed over, for RecordsNow on other threads.
    std::atomic<bool> delivered_motion_{false};
    std::atomic<bool> delivered_quiet_{false};
    bool no_motion_flag_ = true;
    std::int32_t quiet_frames_ = 0;
    std::int32_t motion_level_ = 0;
    std::uint8_t frame_mode_ = kModeMonitor;
    int bitmap_frame_counter_ = 0;
    std::string last_picture_path_;
    // Made on this thread before each hand-off, for the main thread's turn and the file work:
    // the settings and time of the frame, and lastpic.jpg's path (made again only when the
    // settings change).
    std::shared_ptr<const twebcamsettings> frame_settings_;
    double frame_time_ = 0;
    std::shared_ptr<const twebcamsettings> path_settings_;
    std::string last_picture_file_;
    CameraFrame event_;
    // The last picture HandOff was given, and the work the delivery left (main thread inside
    // the hand-off, this thread around it).
    Bytes next_last_picture_;
    std::function<Bytes()> frame_picture_;
    FileWork work_;
    // What the alarm manager sees of the frame being delivered.
    struct DeliveredAlarmFrame : AlarmFrame {
        explicit DeliveredAlarmFrame(FramePipeline& p) : road(p) {}
        void TakeAsAlarmPicture() override { road.TakeAlarmPicture(); }
        FramePipeline& road;
    } delivered_frame_{*this};
    std::atomic<std::uint64_t> frames_taken_{0};
    std::atomic<std::uint64_t> parks_waited_{0};
    std::atomic<std::uint64_t> parks_passed_{0};
    // The pass the main thread gave as it served the last frame (written there inside the
    // hand-off, used up by the next park on this thread).
    std::uint64_t pass_ = 0;
    // The quarter-size picture of the last frame this road delivered, and the bytes it came
    // from. The next frame's comparison needs the camera's last frame at that size; when the
    // camera still holds these very bytes (the same shared buffer, which the key keeps alive,
    // so its address cannot be reused), the picture is taken from here instead of being
    // decoded a second time.
    Bytes decoded_bytes_;
    QImage decoded_picture_;
    // The previous decoded frame of the getter and player roads (their own thread only): its
    // quarter picture and full size.
    QImage previous_quarter_;
    QSize previous_size_;
    // The BMP file frames as decoded pictures, sharing one set of conversions and buffers.
    streams::DecodedFrameMaker bitmap_frames_;
    ErrorRun delivery_errors_;
};

}  // namespace vdl::engine
