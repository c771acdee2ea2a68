#pragma once
// What the raw TCP camera protocols need of the connection they run on. The protocol classes
// hold the byte handling and their state; this interface is the rest of the world: the
// thread's flags, its watchdog, the TCP client and the frame road. The acquisition thread
// implements it over its TCP client; tests implement it with a recorder.
#include <cstdint>
#include <string_view>
#include <vector>

namespace vdl::engine::rawtcp {

class ProtocolHost {
  public:
    virtual ~ProtocolHost() = default;

    virtual bool Terminated() const = 0;
    // The camera's Alive.
    virtual void MarkAlive() = 0;
    // The camera's connection state, and its status "pictures arrive" (9).
    virtual void SetConnectionLost(bool lost) = 0;
    virtual void SetStatusReceiving() = 0;
    // Arms (restarting its interval) or disarms the connection's watchdog.
    virtual void EnableWatchdog(bool on) = 0;

    // Hands a message to the TCP client. When the client refuses it, the connection is
    // closed and the thread waits a second, as after any unexpected answer.
    virtual void Send(std::string_view bytes) = 0;
    // Closes the connection; the client's disconnected event runs before this returns.
    virtual void Disconnect() = 0;
    virtual void SetGiveUp() = 0;
    // The second's wait after an unexpected greeting or answer.
    virtual void ErrorPause() = 0;

    // The frame road, on the frame in FrameStream.
    virtual std::vector<std::uint8_t>& FrameStream() = 0;
    virtual void PaceFrame() = 0;
    virtual void AnalyseJpegFrame() = 0;
};

}  // namespace vdl::engine::rawtcp
