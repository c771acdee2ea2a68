#pragma once
// What the HTTP drivers need of the acquisition thread they run on: its camera, its flags,
// the objects of the current connection, the frame road and the hand-offs to the main thread.
// tstreamthread implements it; everything here runs on that thread.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/camera/camerahost.h"
#include "engine/camera/twebcamsettings.h"
#include "platform/net/httpclient.h"

namespace vdl::engine {
class twebcam;
}
namespace vdl::platform {
class TcpClient;
class WorkerLoop;
}  // namespace vdl::platform

namespace vdl::engine::http {

// What every request of one attempt is prepared with besides the camera's own settings.
struct RequestEnvironment {
    ProxySettings proxy;
    std::string affiliate_browser;  // the user agent to send instead of the default, or ""
};

class DriverHost {
  public:
    virtual ~DriverHost() = default;

    virtual twebcam& Camera() = 0;
    // The settings snapshot of the current attempt.
    virtual const twebcamsettings& Settings() const = 0;
    virtual const RequestEnvironment& Environment() const = 0;

    virtual bool Terminated() const = 0;
    virtual bool GiveUp() const = 0;
    virtual void SetGiveUp(bool v) = 0;
    // Sets the camera's Alive.
    virtual void MarkAlive() = 0;

    // The connection's objects.
    virtual vdl::platform::HttpClient& Http() = 0;
    virtual std::vector<std::uint8_t>& FrameStream() = 0;
    virtual std::int32_t ExpectedLength() const = 0;
    virtual void SetExpectedLength(std::int32_t v) = 0;
    // Arms (re-arming restarts the interval) or disarms the connection's watchdog.
    virtual void EnableWatchdog(bool on) = 0;
    // The connection's event handlers that every request binds.
    virtual void HeaderReceived(const std::string& name, const std::string& value) = 0;
    virtual void HttpConnected() = 0;
    virtual void HttpDisconnected() = 0;

    // The frame road, on the frame in FrameStream.
    virtual void PaceFrame() = 0;
    virtual void AnalyseJpegFrame() = 0;
    virtual void PassJpegFrame() = 0;

    // Main-thread steps through the hand-off: the camera's connection state (nothing is
    // handed off when it already has that value) and the three-line error-log entry.
    virtual void SetConnectionLost(bool lost) = 0;
    virtual void LogFetchError(const std::string& message) = 0;

    // Waits without pumping the loop; returns early once terminated.
    virtual void Wait(std::chrono::milliseconds ms) = 0;

    // The raw TCP protocols: the connection's TCP client and one pass of the thread's loop
    // (waiting at most max_wait for an event).
    virtual vdl::platform::TcpClient& Port() = 0;
    virtual void PumpOnce(std::chrono::milliseconds max_wait) = 0;
    // The thread's loop, for a second client of a connection (the type-14 login request).
    virtual vdl::platform::WorkerLoop& ThreadLoop() = 0;
    // The cookie line of the type-14 session; it outlives the attempt that set it.
    virtual std::string& LoginCookie() = 0;
};

}  // namespace vdl::engine::http
