#pragma once
// The raw protocols' view of the acquisition thread: ProtocolHost over the thread's driver
// interface and its TCP client.
#include <string>

#include "engine/http/driverhost.h"
#include "engine/rawtcp/protocolhost.h"

namespace vdl::engine::rawtcp {

class PortLink final : public ProtocolHost {
  public:
    // The wait after an unexpected answer or a failed send.
    static constexpr std::chrono::milliseconds kErrorPause{1000};

    explicit PortLink(http::DriverHost& host) : host_(host) {}

    bool Terminated() const override { return host_.Terminated(); }
    void MarkAlive() override { host_.MarkAlive(); }
    void SetConnectionLost(bool lost) override { host_.SetConnectionLost(lost); }
    void SetStatusReceiving() override;
    void EnableWatchdog(bool on) override { host_.EnableWatchdog(on); }
    void Send(std::string_view bytes) override;
    void Disconnect() override;
    void SetGiveUp() override { host_.SetGiveUp(true); }
    void ErrorPause() override { host_.Wait(kErrorPause); }
    std::vector<std::uint8_t>& FrameStream() override { return host_.FrameStream(); }
    void PaceFrame() override { host_.PaceFrame(); }
    void AnalyseJpegFrame() override { host_.AnalyseJpegFrame(); }

    // The bytes last handed to the client.
    const std::string& SendText() const { return send_text_; }

  private:
    http::DriverHost& host_;
    std::string send_text_;
};

}  // namespace vdl::engine::rawtcp
