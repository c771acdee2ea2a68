#pragma once
// Shared pieces of the pan-tilt-zoom tests: a camera source over plain settings records, a
// fake camera that records the requests it gets, and a wait that keeps the main loop going.
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>

#include "engine/ptz/ptzcamerasource.h"
#include "engine/settings/tmaincontext.h"
#include "platform/thread/mainthread.h"
#include "testing/fakecamera.h"
#include "testing/sourcedir.h"

namespace vdl::engine::ptztest {

class ListSource final : public PtzCameraSource {
  public:
    std::vector<PtzCamera> cameras;
    ProxySettings proxy;
    std::shared_ptr<ModelTable> models = std::make_shared<ModelTable>();

    std::optional<PtzCamera> Camera(int n) override {
        if (n < 1 || n > static_cast<int>(cameras.size())) return std::nullopt;
        return cameras[static_cast<std::size_t>(n - 1)];
    }
    ProxySettings Proxy() const override { return proxy; }
    std::shared_ptr<const ModelTable> Models() const override { return models; }
};

// A camera host with a model table, for cameras made from plain records.
class ModelHost final : public CameraHost {
  public:
    tmaincontext& Context() override { return context; }
    ProxySettings Proxy() const override { return {}; }
    void JpegFrameArrived(const CameraFrame&) override {}
    void BitmapFrameArrived(const CameraFrame&) override {}
    void CameraStatusChanged(int, int) override {}
    std::span<const std::string> ModelNamesLower() const override { return models->Names(); }
    bool ModelHasPtz(std::size_t i) const override { return models->HasPtz(i); }
    std::shared_ptr<const ModelTable> Models() const override { return models; }

    tmaincontext context;
    std::shared_ptr<ModelTable> models = std::make_shared<ModelTable>();
};

struct SeenRequest {
    vdl::testing::HttpRequest request;
    std::chrono::steady_clock::time_point at;
};

// Answers every request with `code`, or, with hang, never answers.
class RecordingCamera {
  public:
    explicit RecordingCamera(int code = 200, bool hang = false)
        : server_([this, code, hang](vdl::testing::FakeConnection& conn) {
              while (auto r = vdl::testing::ReadHttpRequest(conn)) {
                  {
                      std::lock_guard lk(mu_);
                      seen_.push_back({*r, std::chrono::steady_clock::now()});
                  }
                  if (hang) {
                      conn.WaitForPeerClose(std::chrono::seconds(30));
                      return;
                  }
                  conn.Send(vdl::testing::HttpReply(code, code == 200 ? "OK" : "Error", {}, "ok"));
              }
          }) {}
    int Port() const { return server_.Port(); }
    std::string Address() const { return "127.0.0.1:" + std::to_string(Port()); }
    std::vector<SeenRequest> Seen() const {
        std::lock_guard lk(mu_);
        return seen_;
    }

  private:
    mutable std::mutex mu_;
    std::vector<SeenRequest> seen_;
    vdl::testing::FakeServer server_;
};

// A script of the test kit by its full path (the source folder as the build saw it).
inline std::string PeerScript(const std::string& name) {
    return vdl::testing::SourceDir() + "/testing/" + name;
}

// Runs the main loop (events and hand-offs) until done() or the time runs out.
inline bool RunUntil(const std::function<bool()>& done,
                     std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        vdl::platform::MainThread::ServePending();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline void RunFor(std::chrono::milliseconds ms) {
    RunUntil([] { return false; }, ms);
}

}  // namespace vdl::engine::ptztest
