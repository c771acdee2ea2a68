#pragma once
// The camera's alarm picture, lastalm.jpg in its recording folder: the frame that raised the
// alarm. The alarm is raised on the main thread inside the frame's delivery, but the picture is
// compressed (a decoded frame's) and written on the camera's thread, in the file work right
// after the delivery, through a temporary file and a rename. The alarm actions that send the
// picture run on threads of their own and may start before that write: they wait for it.
//
// AlarmFrame: what the main thread has of the frame being delivered. AlarmPictureGate: the
// writes still owed, which the actions wait for. Any thread.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace vdl::engine {

// How long an action waits for that write: the file work takes milliseconds, but a stalled disk
// must not hold the action for ever (it then sends the picture before).
inline constexpr std::chrono::milliseconds kAlarmPictureWait{5000};

class AlarmFrame {
  public:
    virtual ~AlarmFrame() = default;
    // Main thread, inside the delivery: the frame becomes the alarm picture (the camera's
    // thread writes it once the delivery is over).
    virtual void TakeAsAlarmPicture() = 0;
};

class AlarmPictureGate {
  public:
    // A write is owed (main thread, when the frame is taken).
    void Owe();
    // The owed write is done or has failed (camera's thread).
    void Paid();
    // Waits until no write is owed, at most max; false when one still is.
    bool Wait(std::chrono::milliseconds max);

  private:
    std::mutex mu_;
    std::condition_variable paid_;
    int owed_ = 0;
};

}  // namespace vdl::engine
