#include "platform/home.h"

#include <cstdlib>
#include <system_error>

#include <unistd.h>

namespace vdl::platform {

namespace fs = std::filesystem;

fs::path ProgramFolder() {
    fs::path home;
    if (const char* v = std::getenv("VARDOLIN_HOME"); v && *v) {
        home = v;
    } else if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) {
        home = fs::path(x) / "vardolin";
    } else {
        const char* h = std::getenv("HOME");
        home = fs::path(h && *h ? h : "/tmp") / ".local/share/vardolin";
    }
    std::error_code ec;
    fs::create_directories(home, ec);  // a failure shows later, when a file cannot be written
    return home;
}

fs::path ExecutableFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : exe.parent_path();
}

}  // namespace vdl::platform
