#pragma once
// What a camera needs of the threads that fetch its pictures (tstreamthread and, later, the
// other thread kinds of a camera). The camera owns each of them: it creates it through a
// factory, asks it to stop and joins it before it lets it go, so nothing it touches after a
// stop request has been freed under it.
#include <functional>
#include <memory>

namespace vdl::engine {

class twebcam;

class AcquisitionThread {
  public:
    virtual ~AcquisitionThread() = default;

    // Starts the thread (it is created suspended).
    virtual void Start() = 0;
    // Any thread, returns at once: the watchdog goes off, the thread is told to terminate,
    // woken when it is parked (resume_if_suspended), and its running request and TCP
    // connection are ended at its next loop pass, within about 10 ms.
    virtual void RequestStop(bool resume_if_suspended) = 0;
    // Main thread: waits until the thread has ended, serving hand-offs meanwhile.
    virtual void Join() = 0;
    virtual bool Finished() const = 0;

    // The kick's sweep: resumes the thread when it is parked after a frame.
    virtual bool Suspended() const = 0;
    virtual void Resume() = 0;

    // Stores the code in the camera's Status and fires its status event on the main thread
    // (directly on the main thread, else through this thread's hand-off). Errors are dropped.
    virtual void ReportStatus(int code) = 0;
};

// Role flags of a new acquisition thread.
struct AcquisitionRole {
    bool preview = false;          // port-mode preview: one picture per interval, no analysis
    bool alarm_recording = false;  // port-mode alarm recording: every frame is recorded
};

// Makes the acquisition thread of a camera, created suspended. The camera manager passes the
// real one (tstreamthread); tests pass fakes.
using AcquisitionThreadFactory =
    std::function<std::unique_ptr<AcquisitionThread>(twebcam& camera, AcquisitionRole role)>;

}  // namespace vdl::engine
