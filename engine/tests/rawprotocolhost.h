#pragma once
// A ProtocolHost that records what a raw camera protocol does: the bytes it sends, its
// disconnects and give-ups, and the pictures it hands to the frame road.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/rawtcp/protocolhost.h"

namespace vdl::engine::rawtcp::testkit {

class RecordingHost : public ProtocolHost {
  public:
    bool Terminated() const override { return terminated; }
    void MarkAlive() override { ++alive_marks; }
    void SetConnectionLost(bool lost) override { connection_lost = lost; }
    void SetStatusReceiving() override { status_receiving = true; }
    void EnableWatchdog(bool on) override {
        watchdog_on = on;
        if (on) ++watchdog_arms;
    }
    void Send(std::string_view bytes) override {
        sent.emplace_back(bytes);
        log.push_back("send");
    }
    void Disconnect() override {
        // Like the client: only an open connection closes, raising its event from inside.
        if (!connected) return;
        connected = false;
        ++disconnects;
        log.push_back("disconnect");
        if (on_disconnect) on_disconnect();
    }
    void SetGiveUp() override {
        give_up = true;
        log.push_back("giveup");
    }
    void ErrorPause() override {
        ++error_pauses;
        log.push_back("pause");
    }
    std::vector<std::uint8_t>& FrameStream() override { return frame_stream; }
    void PaceFrame() override {
        log.push_back("pace");
        if (terminate_when_paced) terminated = true;
    }
    void AnalyseJpegFrame() override {
        log.push_back("analyse");
        frames.emplace_back(frame_stream.begin(), frame_stream.end());
    }

    bool connected = true;
    bool terminated = false;
    bool terminate_when_paced = false;
    bool connection_lost = true;
    bool status_receiving = false;
    bool watchdog_on = false;
    int watchdog_arms = 0;
    int alive_marks = 0;
    int disconnects = 0;
    int error_pauses = 0;
    bool give_up = false;
    std::vector<std::string> sent;
    std::vector<std::string> log;
    std::vector<std::uint8_t> frame_stream;
    std::vector<std::string> frames;
    std::function<void()> on_disconnect;
};

// A picture-like payload: FF D8 FF, then filler that holds no marker, then FF D9.
inline std::string FakeJpeg(std::size_t size, char fill = 'a') {
    std::string p = "\xFF\xD8\xFF";
    if (size > 5) p += std::string(size - 5, fill);
    p += "\xFF\xD9";
    return p;
}

}  // namespace vdl::engine::rawtcp::testkit
