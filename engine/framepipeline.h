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
#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace vdl::engine {

class twebcam;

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

class FramePipeline {
  public:
    FramePipeline(twebcam& camera, PipelineThread& thread, bool alarm_recording_thread);
    ~FramePipeline();
    FramePipeline(const FramePipeline&) = delete;
    FramePipeline& operator=(const FramePipeline&) = delete;

    // The pacing wait after a completed frame.
    void PaceFrame();
    // JPEG road: analyse and deliver the frame (its bytes as received). Raises only what the
    // road does not swallow itself; the drivers swallow that.
    void AnalyseJpegFrame(std::vector<std::uint8_t>& frame);
    // Port-mode preview road: delivered without motion analysis.
    void PassJpegFrame(std::vector<std::uint8_t>& frame);
    // Bitmap road: a BMP file (capture devices, the Windows Media player).
    void AnalyseBitmapFrame(std::vector<std::uint8_t>& bmp);

    // The bitmap-delivering drivers set it to 30 before every connection, so the first frame
    // of each connection writes lastpic.jpg.
    void SetBitmapFrameCounter(int n) { bitmap_frame_counter_ = n; }

    // The motion result of the last analysed frame (for tests and the drivers' status).
    bool Motion() const { return motion_; }
    std::int32_t MotionLevel() const { return motion_level_; }
    const std::string& LastPicturePath() const { return last_picture_path_; }

  private:
    twebcam& camera_;
    PipelineThread& thread_;
    const bool alarm_recording_thread_;

    bool motion_ = false;
    bool quiet_ = false;
    std::int32_t quiet_frames_ = 0;
    std::int32_t motion_level_ = 0;
    std::uint8_t frame_mode_ = 255;
    int bitmap_frame_counter_ = 0;
    std::string last_picture_path_;
};

}  // namespace vdl::engine
