#pragma once
// What the maker-library drivers (the Zor library, the two controls, the capture device) need
// of the acquisition thread they run on. tstreamthread implements it; the names and meanings
// are those of the HTTP drivers' host where the two share a step.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/streams/decodedframe.h"

namespace vdl::engine {
class twebcam;
class twebcamsettings;
}  // namespace vdl::engine

namespace vdl::engine::maker {

class MakerHost {
  public:
    virtual ~MakerHost() = default;
    virtual twebcam& Camera() = 0;
    // The settings snapshot of the current attempt.
    virtual const twebcamsettings& Settings() const = 0;
    virtual bool Terminated() const = 0;
    virtual bool GiveUp() const = 0;
    virtual void SetGiveUp(bool v) = 0;
    virtual void MarkAlive() = 0;
    virtual std::vector<std::uint8_t>& FrameStream() = 0;
    virtual void EnableWatchdog(bool on) = 0;
    // The frame road, on the frame in FrameStream (each leaves it empty).
    virtual void PaceFrame() = 0;
    virtual void AnalyseJpegFrame() = 0;
    virtual void AnalyseBitmapFrame() = 0;
    virtual void AnalyseDibFrame() = 0;
    // The bitmap road for a picture decoded in memory (no BMP file in FrameStream).
    virtual void AnalyseBitmapPicture(const streams::DecodedFrame& frame) = 0;
    // The bitmap roads write lastpic.jpg on the first frame of a connection.
    virtual void StartBitmapConnection() = 0;
    virtual void SetConnectionLost(bool lost) = 0;
    // Waits without pumping; returns early once terminated.
    virtual void Wait(std::chrono::milliseconds ms) = 0;
    // Pumps the thread's loop for ms; returns early on a stop or a give-up.
    virtual void WaitPumping(std::chrono::milliseconds ms) = 0;
    virtual void PumpOnce(std::chrono::milliseconds max_wait) = 0;
    // The first failure of a maker component on this camera start goes to the error log
    // (one line); later ones would only repeat it at every reconnect.
    virtual void LogMakerError(const std::string& message) = 0;
    // A picture the camera sent that cannot be converted (its size or format): one line in the
    // error log for each call; the caller calls once for each kind of picture, not per frame.
    virtual void LogRefusedPicture(const std::string& message) = 0;
};

}  // namespace vdl::engine::maker
