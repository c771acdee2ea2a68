#pragma once
// The newest frame time of each camera, posted by the station's frame event on the main
// thread and waited on by current-picture requests, which thus wake when a frame arrives
// instead of looking again and again. Any thread.
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

namespace vdl::remote {

class FrameBoard {
  public:
    // camera: 1-based number; time: the frame's date-time.
    void Post(int camera, double time);
    // Waits until camera has a frame newer than after, or timeout passes; the newest time.
    double WaitNewer(int camera, double after, std::chrono::milliseconds timeout);

  private:
    std::mutex mu_;
    std::condition_variable cv_;
    std::map<int, double> latest_;
};

}  // namespace vdl::remote
