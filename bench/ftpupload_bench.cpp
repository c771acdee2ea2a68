// The periodic FTP upload's cost per round beside curl: a camera's upload thread sends its
// 300 KB lastpic.jpg to pyftpdlib round after round (a round a second, the shortest interval),
// then `curl -T` sends the same file to the same server as many times. Reported: cpu_ms_round
// (the process's CPU less the main thread's, which only waits and serves the round's settings
// hand-off), main_cpu_ms_round, and curl_cpu_ms_round (curl's own user and system time).
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <string>

#include "bench/benchmain.h"
#include "bench/measure.h"
#include "bench/runffmpeg.h"
#include "bench/tempfolder.h"
#include "engine/camera/twebcam.h"
#include "engine/settings/ftpsettingsrecord.h"
#include "engine/tests/ptzkit.h"
#include "engine/upload/tftpthread.h"
#include "platform/thread/mainthread.h"
#include "testing/idlethread.h"
#include "testing/pythonpeer.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vdl::bench::ProcessCpuSeconds;
using vdl::bench::ThreadCpuSeconds;
using vdl::platform::MainThread;
namespace engine = vdl::engine;

constexpr int kRounds = 8;
constexpr std::size_t kPictureBytes = 300 * 1024;

std::string Picture() {
    std::string p(kPictureBytes, '\0');
    std::mt19937 gen(7);
    for (char& c : p) c = static_cast<char>(gen());
    p[0] = '\xFF';
    p[1] = '\xD8';
    return p;
}

void BM_FtpUploadRound(benchmark::State& state) {
    vdl::bench::TempFolder temp("vdl-ftpbench");
    const fs::path root = temp.path() / "ftproot";
    fs::create_directories(root / "kamerat");
    vdl::testing::PythonPeer ftp(engine::ptztest::PeerScript("ftppeer.py"),
                                 {root.string(), "kamera", "salasana",
                                  (temp.path() / "commands.log").string()});
    engine::ptztest::ModelHost host;
    engine::FtpSettingsRecord settings;
    settings.SetServer("127.0.0.1:" + std::to_string(ftp.Port()));
    settings.SetUser("kamera");
    settings.SetPassword("salasana");
    settings.SetPassive(true);
    settings.SetPeriodicFolder("kamerat");
    host.context.FtpSettings.bytes = settings.bytes;

    auto record = engine::twebcamsettings::DefaultSettings("Door");
    record.SetFtpInterval(0);
    auto camera = engine::twebcam::CreateFromRecord(host, vdl::testing::IdleThreads(), record, 0,
                                                    0, (temp.path() / "cams").string());
    fs::create_directories(camera->CameraFolder());
    fs::create_directories(camera->RecordFolder());
    const std::string picture_file = camera->CameraFolder() + "lastpic.jpg";
    std::ofstream(picture_file, std::ios::binary) << Picture();

    double ours = 0, main = 0, curl = 0;
    int rounds = 0;
    std::mutex log_lock;
    for (auto _ : state) {
        auto thread = std::make_unique<engine::tFTPthread>(*camera, log_lock,
                                                           temp.path() / "FTPLOG.txt");
        const double cpu0 = ProcessCpuSeconds(), main0 = ThreadCpuSeconds();
        thread->Resume();
        if (!MainThread::WaitServing([&] { return thread->Rounds() >= kRounds; }, 60s)) {
            state.SkipWithError("the upload rounds did not finish");
            return;
        }
        const double main_spent = ThreadCpuSeconds() - main0;
        ours += ProcessCpuSeconds() - cpu0 - main_spent;
        main += main_spent;
        rounds += thread->Rounds();
        thread.reset();  // the server is curl's alone from here on
        for (int i = 0; i < kRounds; ++i) {
            const rusage u = vdl::bench::RunProgram(
                {"curl", "-s", "-S", "-T", picture_file,
                 "ftp://kamera:salasana@127.0.0.1:" + std::to_string(ftp.Port()) +
                     "/kamerat/curl" + std::to_string(i) + ".jpg"});
            curl += vdl::bench::CpuSeconds(u);
        }
    }
    state.counters["cpu_ms_round"] = ours * 1000 / rounds;
    state.counters["main_cpu_ms_round"] = main * 1000 / rounds;
    state.counters["curl_cpu_ms_round"] = curl * 1000 / (kRounds * state.iterations());
    state.counters["rounds"] = rounds;
    // What arrived whole on the server, ours and curl's.
    int whole = 0;
    for (const auto& e : fs::directory_iterator(root / "kamerat"))
        whole += e.file_size() == kPictureBytes ? 1 : 0;
    state.counters["whole_files"] = whole;
}

BENCHMARK(BM_FtpUploadRound)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return vdl::bench::RunBenchmarks(argc, argv);
}
