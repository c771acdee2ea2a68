// Writes the camera list (webcams.def) for the station measurements: one camera per port
// argument, each with the settings a new camera gets and its stream at 127.0.0.1:<port>/<path>.
// The cameras are motion-JPEG cameras (type 0) unless "-t <type>" came before them, and keep
// a new camera's recording mode unless "-m <mode>" did (0: every frame recorded).
//
//   station_cameras <home folder> [-t <type>] [-m <mode>] <port>[/<path>] ...
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/camera/twebcamsettings.h"
#include "engine/manager/webcamsdef.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: station_cameras <home folder> [-t <type>] [-m <mode>] "
                     "<port>[/<path>] ...\n");
        return 2;
    }
    const std::filesystem::path home = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(home, ec);
    const auto def = vdl::engine::WebcamsDef::InFolder(home);
    int type = 0;
    std::optional<int> mode;
    int made = 0;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "-t" || arg == "-m") && i + 1 < argc) {
            const int value = std::atoi(argv[++i]);
            if (arg == "-t") {
                type = value;
            } else {
                mode = value;
            }
            continue;
        }
        const auto slash = arg.find('/');
        const std::string port = arg.substr(0, slash);
        const std::string path = slash == std::string::npos ? "" : arg.substr(slash + 1);
        auto rec =
            vdl::engine::twebcamsettings::DefaultSettings("Kamera " + std::to_string(++made));
        rec.SetAddress("127.0.0.1:" + port);
        rec.SetStreamPath(path);
        rec.SetConnectionType(type);
        if (mode) rec.SetRecordMode(static_cast<std::uint8_t>(*mode));
        if (!def.Append(rec)) {
            std::fprintf(stderr, "cannot write %s\n", (home / "webcams.def").c_str());
            return 1;
        }
    }
    return 0;
}
