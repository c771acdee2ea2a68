#pragma once
// Shared pieces of the station tests: acquisition threads that never connect, camera records
// in webcams.def, registry reads, a wait that serves hand-offs and Qt events.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>

#include "engine/camera/acquisitionthread.h"
#include "engine/camera/twebcamsettings.h"
#include "engine/manager/webcamsdef.h"
#include "engine/settings/tregconfig.h"
#include "platform/registry.h"
#include "platform/thread/mainthread.h"
#include "remote/tracsettingsrec.h"

namespace vdl::ui::testkit {

// A thread that is there but never fetches anything.
class IdleThread final : public vdl::engine::AcquisitionThread {
  public:
    void Start() override {}
    void RequestStop(bool) override {}
    void Join() override { joined_ = true; }
    bool Finished() const override { return joined_; }
    bool Suspended() const override { return true; }
    void Resume() override {}
    void ReportStatus(int) override {}

  private:
    bool joined_ = false;
};

inline vdl::engine::AcquisitionThreadFactory IdleFactory() {
    return [](vdl::engine::twebcam&, vdl::engine::AcquisitionRole) {
        return std::make_unique<IdleThread>();
    };
}

// Appends one camera per name; port > 0 points it at a motion-JPEG server on 127.0.0.1.
inline void WriteCameras(const std::filesystem::path& base, const std::vector<std::string>& names,
                         const std::vector<int>& ports = {}) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto rec = vdl::engine::twebcamsettings::DefaultSettings(names[i]);
        if (i < ports.size()) {
            rec.SetAddress("127.0.0.1:" + std::to_string(ports[i]));
            rec.SetStreamPath("video.mjpg");
            rec.SetConnectionType(0);
        }
        rec.SetRecordMode(0);  // every frame
        vdl::engine::WebcamsDef::InFolder(base).Append(rec);
    }
}

// Remote access on, in the user's registry, with one password for both levels (an iOS port of
// 0 opens no HTTP server).
inline void WriteRemoteAccess(int binary_port, int http_port, const std::string& password,
                              const std::string& server_name = "Vartio") {
    vdl::remote::tracsettingsrec rac;
    rac.set_allowrac(true);
    rac.set_racpn(binary_port);
    rac.set_iosport(http_port);
    rac.set_racsn(server_name);
    rac.set_rap(password);
    rac.set_rap2(password);
    vdl::platform::RegistryKey key(vdl::platform::RegistryRoot::User, vdl::engine::kSettingsKeyPath,
                                   true);
    key.WriteBinary(vdl::engine::kRacSettingsValue, rac.Bytes());
}

inline std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A camera folder holds a recording (.mjpg) larger than min_size bytes.
inline bool HasHourFile(const std::filesystem::path& folder, std::uintmax_t min_size = 0) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return false;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder, ec))
        if (e.path().extension() == ".mjpg" && e.file_size(ec) > min_size) return true;
    return false;
}

inline bool WaitUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        vdl::platform::MainThread::ServePending();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace vdl::ui::testkit
