#include "platform/home.h"

#include <cstdlib>
#include <system_error>

#include <unistd.h>

// VDL_DATA_DIR_FROM_BIN and VDL_HELPER_DIR_FROM_BIN, the installed folders relative to the
// programs' folder, come from the build's install directories.

namespace vdl::platform {

namespace fs = std::filesystem;

namespace {

// The first of the two places that holds a regular file (or a link to one); empty when none.
fs::path FirstInstalledPlace(const fs::path& beside, const fs::path& installed) {
    std::error_code ec;
    for (const fs::path& p : {beside, installed})
        if (fs::is_regular_file(p, ec)) return p;
    return {};
}

fs::path InstalledPlace(const fs::path& exe_folder, const char* from_bin, std::string_view name) {
    return (exe_folder / from_bin / name).lexically_normal();
}

}  // namespace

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

fs::path FindDataFile(const fs::path& exe_folder, std::string_view name) {
    return FirstInstalledPlace(exe_folder / name,
                               InstalledPlace(exe_folder, VDL_DATA_DIR_FROM_BIN, name));
}

fs::path FindDataFile(std::string_view name) {
    return FindDataFile(ExecutableFolder(), name);
}

fs::path HelperProgram(const fs::path& exe_folder, std::string_view name) {
    fs::path found = FirstInstalledPlace(exe_folder / name,
                                         InstalledPlace(exe_folder, VDL_HELPER_DIR_FROM_BIN, name));
    return found.empty() ? exe_folder / name : found;
}

fs::path HelperProgram(std::string_view name) {
    return HelperProgram(ExecutableFolder(), name);
}

}  // namespace vdl::platform
