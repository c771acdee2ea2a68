// Writes the camera list (webcams.def) for the station measurements: one camera per port
// argument, each with the settings a new camera gets and its stream at 127.0.0.1:<port>/<path>.
// The connection type is 0 (motion JPEG over HTTP) unless "-t <type>" came before the camera or
// "@<type>" follows it (23 for RTSP). A camera keeps a new camera's recording mode unless
// "-m <mode>" came before it (0: every frame recorded) or --record-all opens the list.
//
//   station_cameras [--record-all] <home folder> [-t <type>] [-m <mode>] <port>[/<path>][@<type>] ...
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/camera/recordingwindow.h"
#include "engine/camera/twebcamsettings.h"
#include "engine/manager/webcamsdef.h"

int main(int argc, char** argv) {
    const bool record_all = argc > 1 && std::string(argv[1]) == "--record-all";
    if (record_all) {
        --argc;
        ++argv;
    }
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: station_cameras [--record-all] <home folder> [-t <type>] [-m <mode>] "
                     "<port>[/<path>][@<type>] ...\n");
        return 2;
    }
    const std::filesystem::path home = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(home, ec);
    const auto def = vdl::engine::WebcamsDef::InFolder(home);
    int type = 0;
    std::optional<int> mode;
    if (record_all) mode = vdl::engine::kModeRecordAll;
    int made = 0;
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        if ((arg == "-t" || arg == "-m") && i + 1 < argc) {
            const int value = std::atoi(argv[++i]);
            if (arg == "-t") {
                type = value;
            } else {
                mode = value;
            }
            continue;
        }
        int camera_type = type;
        if (const auto at = arg.rfind('@'); at != std::string::npos) {
            camera_type = std::atoi(arg.c_str() + at + 1);
            arg.resize(at);
        }
        const auto slash = arg.find('/');
        const std::string port = arg.substr(0, slash);
        const std::string path = slash == std::string::npos ? "" : arg.substr(slash + 1);
        auto rec =
            vdl::engine::twebcamsettings::DefaultSettings("Kamera " + std::to_string(++made));
        rec.SetAddress("127.0.0.1:" + port);
        rec.SetStreamPath(path);
        rec.SetConnectionType(camera_type);
        if (mode) rec.SetRecordMode(static_cast<std::uint8_t>(*mode));
        if (!def.Append(rec)) {
            std::fprintf(stderr, "cannot write %s\n", (home / "webcams.def").c_str());
            return 1;
        }
    }
    return 0;
}
