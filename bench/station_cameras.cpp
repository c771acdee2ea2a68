// Writes the camera list (webcams.def) for the station measurements: one motion-JPEG camera
// per argument, each with the settings a new camera gets and its stream at
// http://127.0.0.1:<port>/<path>.
//
//   station_cameras <home folder> <port>[/<path>] ...
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/camera/twebcamsettings.h"
#include "engine/manager/webcamsdef.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: station_cameras <home folder> <port>[/<path>] ...\n");
        return 2;
    }
    const std::filesystem::path home = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(home, ec);
    const auto def = vdl::engine::WebcamsDef::InFolder(home);
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto slash = arg.find('/');
        const std::string port = arg.substr(0, slash);
        const std::string path = slash == std::string::npos ? "" : arg.substr(slash + 1);
        auto rec = vdl::engine::twebcamsettings::DefaultSettings("Kamera " + std::to_string(i - 1));
        rec.SetAddress("127.0.0.1:" + port);
        rec.SetStreamPath(path);
        rec.SetConnectionType(0);
        if (!def.Append(rec)) {
            std::fprintf(stderr, "cannot write %s\n", (home / "webcams.def").c_str());
            return 1;
        }
    }
    return 0;
}
