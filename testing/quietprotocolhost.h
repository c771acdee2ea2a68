#pragma once
// A ProtocolHost that lets a raw camera protocol run with nothing behind it: the connection
// never ends, every call to the thread, the client and the frame road does nothing, and the
// frame collects in `frame`. Fakes override only the calls they watch.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/rawtcp/protocolhost.h"

namespace vdl::testing {

class QuietProtocolHost : public vdl::engine::rawtcp::ProtocolHost {
  public:
    bool Terminated() const override { return false; }
    void MarkAlive() override {}
    void SetConnectionLost(bool) override {}
    void SetStatusReceiving() override {}
    void EnableWatchdog(bool) override {}
    void Send(std::string_view) override {}
    void Disconnect() override {}
    void SetGiveUp() override {}
    void ErrorPause() override {}
    std::vector<std::uint8_t>& FrameStream() override { return frame; }
    void PaceFrame() override {}
    void AnalyseJpegFrame() override {}

    std::vector<std::uint8_t> frame;
};

}  // namespace vdl::testing
