// The station's remote-access servers with one 640x480 camera whose last frame is a busy
// picture, for bench/remote_wrk.sh: it serves until its standard input closes, measuring
// meanwhile how late the main thread's 1 ms timer fires, then prints "lateness p50 p99 max" in
// milliseconds.
//
//   remote_server BINARY_PORT HTTP_PORT JPEG_FOLDER
//
// The camera has one motion-JPEG recording of 300 frames of that picture for the binary
// client's steps (bench/remote_binary.cpp).
//
// JPEG_FOLDER receives pic.jpg (the camera's frame) and pic320.jpg (the same at 320 wide, as
// the station scales it) for the web server that runs beside it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>

#include "bench/gradientpicture.h"
#include "testing/idlethread.h"
#include "engine/manager/twebcammanager.h"
#include "engine/manager/webcamsdef.h"
#include "engine/settings/tmaincontext.h"
#include "platform/datetime.h"
#include "platform/jpeg.h"
#include "platform/thread/mainthread.h"
#include "recordings/format/tmjpgwriter.h"
#include "remote/remoteaccess.h"

namespace {


void Save(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: remote_server BINARY_PORT HTTP_PORT JPEG_FOLDER\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    vdl::platform::MainThread::Init();
    const std::string folder = argv[3];

    const QImage picture = vdl::bench::GradientPicture(640, 480);
    auto jpeg = std::make_shared<const std::vector<std::uint8_t>>(vdl::platform::EncodeJpeg(picture, 80));
    Save(folder + "/pic.jpg", *jpeg);
    Save(folder + "/pic320.jpg",
         vdl::platform::EncodeJpeg(picture.scaled(320, 240, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), 90));

    vdl::engine::tmaincontext context;
    const std::string base = folder + "/cameras";
    std::filesystem::create_directories(base);
    vdl::engine::WebcamsDef((base + "/webcams.def")).Append(vdl::engine::twebcamsettings::DefaultSettings("Bench"));
    vdl::engine::twebcammanager manager(context, base, context.Extra1, context.Config,
                                        vdl::testing::IdleThreads());
    manager.LoadCameras();
    auto* cam = manager.CameraByIndex(1);
    cam->SetLastFrame(jpeg);
    cam->LastFrameTime = vdl::platform::ToDateTime(std::chrono::system_clock::now());
    {
        std::filesystem::create_directories(cam->RecordFolder());
        vdl::rec::tmjpgwriter recording(vdl::platform::SystemClock(), [&] { return cam->RecordFolder(); });
        for (int i = 0; i < 300; ++i) {
            recording.WriteJpeg(*jpeg);
            recording.WriteTimestamp(cam->LastFrameTime - (300 - i) / 86400.0);
            recording.WriteBoundary();
        }
    }

    vdl::remote::RemoteHooks hooks;
    hooks.Manager = [&] { return &manager; };
    auto remote = std::make_unique<vdl::remote::RemoteAccess>(hooks);
    vdl::engine::RacSettingsImage image;
    vdl::remote::tracsettingsrec rac;
    rac.set_allowrac(true);
    rac.set_racpn(std::atoi(argv[1]));
    rac.set_iosport(std::atoi(argv[2]));
    image.Overlay(rac.Bytes());
    vdl::remote::RemoteAccess::StartOptions options;
    options.server_name = "bench";
    options.listen_address = "127.0.0.1";
    options.show = [](const std::string& m) { std::fprintf(stderr, "%s\n", m.c_str()); };
    remote->Start(image, options);
    std::printf("ready\n");
    std::fflush(stdout);

    // The main thread's lateness: a 1 ms timer and how much later than asked it fires.
    std::vector<double> late;
    auto last = std::chrono::steady_clock::now();
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const auto now = std::chrono::steady_clock::now();
        late.push_back(std::max(0.0, std::chrono::duration<double, std::milli>(now - last).count() - 1.0));
        last = now;
    });
    tick.start(1);
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char c;
        if (::read(0, &c, 1) <= 0) app.quit();
    });
    app.exec();
    remote.reset();
    std::sort(late.begin(), late.end());
    auto at = [&](double q) { return late.empty() ? 0.0 : late[static_cast<std::size_t>(q * (late.size() - 1))]; };
    std::printf("lateness %.3f %.3f %.3f\n", at(0.5), at(0.99), late.empty() ? 0.0 : late.back());
    return 0;
}
