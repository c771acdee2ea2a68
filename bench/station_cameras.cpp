// Writes the camera list (webcams.def) for the station measurements: one camera per argument,
// each with the settings a new camera gets, its stream at 127.0.0.1:<port>/<path> and its
// connection type (0, motion JPEG over HTTP, unless @<type> says another: 23 for RTSP). A
// path that names its scheme ("rtsp://...") is kept whole, for the control types. The cameras
// record on motion, or every frame with --record-all.
//
//   station_cameras [--record-all] <home folder> <port>[/<path>][@<type>] ...
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
                     "usage: station_cameras [--record-all] <home folder> "
                     "<port>[/<path>][@<type>] ...\n");
        return 2;
    }
    const std::filesystem::path home = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(home, ec);
    const auto def = vdl::engine::WebcamsDef::InFolder(home);
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        int type = 0;
        if (const auto at = arg.rfind('@'); at != std::string::npos) {
            type = std::atoi(arg.c_str() + at + 1);
            arg.resize(at);
        }
        const auto slash = arg.find('/');
        const std::string port = arg.substr(0, slash);
        const std::string path = slash == std::string::npos ? "" : arg.substr(slash + 1);
        auto rec = vdl::engine::twebcamsettings::DefaultSettings("Kamera " + std::to_string(i - 1));
        rec.SetAddress("127.0.0.1:" + port);
        rec.SetStreamPath(path);
        rec.SetConnectionType(type);
        if (record_all) rec.SetRecordMode(vdl::engine::kModeRecordAll);
        if (!def.Append(rec)) {
            std::fprintf(stderr, "cannot write %s\n", (home / "webcams.def").c_str());
            return 1;
        }
    }
    return 0;
}
