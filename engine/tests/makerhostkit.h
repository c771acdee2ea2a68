#pragma once
// A maker driver's host without a thread: waits return at once (their time is only added up),
// frames handed to the road are kept, and a test stops the "thread" by setting terminated
// from wherever it likes (a hook inside a fake component). The camera is real but never
// started: Running is set by hand.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/camera/twebcam.h"
#include "engine/maker/makerhost.h"
#include "engine/tests/streamthreadkit.h"
#include "testing/temphome.h"

namespace vdl::engine::testkit {

class FakeMakerHost : public maker::MakerHost {
  public:
    explicit FakeMakerHost(twebcam& camera) : camera_(camera) {}
    twebcam& Camera() override { return camera_; }
    const twebcamsettings& Settings() const override { return settings; }
    bool Terminated() const override { return terminated; }
    bool GiveUp() const override { return give_up; }
    void SetGiveUp(bool v) override { give_up = v; }
    void MarkAlive() override { ++alive_marks; }
    std::vector<std::uint8_t>& FrameStream() override { return frame_stream; }
    void EnableWatchdog(bool on) override { watchdog = on; }
    void PaceFrame() override { ++paced; }
    void AnalyseJpegFrame() override { Take("jpeg"); }
    void AnalyseBitmapFrame() override { Take("bitmap"); }
    void AnalyseDibFrame() override { Take("dib"); }
    void AnalyseBitmapPicture(const streams::DecodedFrame& frame) override {
        pictures.push_back(frame);
    }
    void StartBitmapConnection() override { ++bitmap_connections; }
    void SetConnectionLost(bool lost) override { connection_lost.push_back(lost); }
    void Wait(std::chrono::milliseconds ms) override { Waited(ms); }
    void WaitPumping(std::chrono::milliseconds ms) override { Waited(ms); }
    void PumpOnce(std::chrono::milliseconds) override { ++pumps; }
    void LogMakerError(const std::string& message) override { errors.push_back(message); }
    void LogRefusedPicture(const std::string& message) override { errors.push_back(message); }

    twebcamsettings settings = twebcamsettings::DefaultSettings("Piha");
    bool terminated = false;
    bool give_up = false;
    bool watchdog = false;
    int alive_marks = 0;
    int paced = 0;
    int pumps = 0;
    int bitmap_connections = 0;
    std::chrono::milliseconds waited{0};
    // Called after each wait (a test may stop the host there).
    std::function<void()> on_wait;
    std::vector<std::uint8_t> frame_stream;
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> frames;
    std::vector<streams::DecodedFrame> pictures;  // the pictures decoded in memory
    std::vector<bool> connection_lost;
    std::vector<std::string> errors;

  private:
    void Take(const char* road) {
        frames.emplace_back(road, frame_stream);
        frame_stream.clear();
    }
    void Waited(std::chrono::milliseconds ms) {
        waited += ms;
        if (on_wait) on_wait();
    }
    twebcam& camera_;
};

// A test with a camera that is never started and a fake host over it.
class MakerHostTest : public vdl::testing::TempHome {
  protected:
    void SetUp() override {
        TempHome::SetUp();
        const auto base = Temp() / "cams";
        std::filesystem::create_directories(base);
        camera = twebcam::CreateFromRecord(stream_host, tstreamthread::Factory(),
                                           twebcamsettings::DefaultSettings("Piha"), 0, 0,
                                           base.string());
        camera->Running = true;
        host = std::make_unique<FakeMakerHost>(*camera);
    }
    void TearDown() override {
        camera->Running = false;
        host.reset();
        camera.reset();
        TempHome::TearDown();
    }

    StreamHost stream_host;
    std::unique_ptr<twebcam> camera;
    std::unique_ptr<FakeMakerHost> host;
};

}  // namespace vdl::engine::testkit
