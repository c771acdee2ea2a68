#pragma once
// The frame road of one acquisition thread: a driver that has completed a frame hands it
// here. The road paces the thread (it parks until the kick timer resumes it, then waits the
// pacing delay), analyses the frame on the thread (quarter-size decodes of this and the
// previous frame, the motion and tripwire comparisons, the count of quiet frames, the
// pre-alarm feed) and delivers it on the main thread through the thread's hand-off: the
// recording window, the frame event, the recording (pre-alarm frames first), lastpic.jpg
// under the camera lock and the motion alarm.
//
// One FramePipeline per acquisition thread; it keeps the per-thread state (quiet frames,
// the last picture path, the bitmap frame counter). Every method runs on that thread except
// the Deliver and Flush steps, which run on the main thread inside the hand-off while the
// thread waits, so the two never overlap.
//
// The comparisons use the camera's own motion settings snapshot (twebcam::MotionSettings),
// never a record that other camera threads write. The pre-alarm buffer takes its own lock,
// so a port-mode preview thread may feed it while the alarm-recording thread's delivery
// empties it.
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <QImage>

#include "engine/camera/camerahost.h"
#include "engine/camera/framejpeg.h"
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
    // Parks the thread until the kick timer (or a stop) resumes it.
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
    // the recording window and the last analysed frame's motion.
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
    void DeliverDecodedFrame(const std::shared_ptr<const FrameJpeg>& frame, DecodedRoad road);
    // A delivery step that failed: the first failure of a run goes to the error log with the
    // camera's name.
    void NoteDeliveryFailure(const std::exception& e);
    // Compares a decoded frame with the previous one of its road when the camera asks for it.
    void CompareDecoded(const streams::DecodedFrame& current, const twebcamsettings& settings);
    void OpenWindowAndNote();
    // The frame event of the frame being delivered, with its picture and bytes.
    CameraFrame FrameEvent(const QImage& picture, const Bytes& bytes) const;
    // The recording rule for a frame in the given mode: whether it is recorded, and whether
    // the pre-alarm frames go first.
    struct RecordChoice {
        bool record = false;
        bool flush_first = true;
    };
    RecordChoice ChooseRecording(std::uint8_t mode, bool alarm_recording) const;
    // Records the frame as the recording mode and window say; write(alarm_recording).
    void RecordFrame(const std::function<void()>& flush, const std::function<void(bool)>& write);
    void WriteFrame(std::span<const std::uint8_t> jpeg, double date_time);
    void FlushPrebuffer();
    void FlushBitmapPrebuffer();
    // full_picture gives the full-size picture to draw a caption on (only asked for then).
    void WriteLastPicture(std::span<const std::uint8_t> jpeg,
                          const std::function<QImage()>& full_picture);
    void RaiseAlarms(const twebcamsettings& settings);
    double Now() const;

    twebcam& camera_;
    PipelineThread& thread_;
    const bool alarm_recording_thread_;
    std::function<void()> crossing_sink_;

    bool motion_ = false;
    bool quiet_ = false;
    bool no_motion_flag_ = true;
    std::int32_t quiet_frames_ = 0;
    std::int32_t motion_level_ = 0;
    std::uint8_t frame_mode_ = 255;
    int bitmap_frame_counter_ = 0;
    std::string last_picture_path_;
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
    ErrorRun delivery_errors_;
};

}  // namespace vdl::engine
