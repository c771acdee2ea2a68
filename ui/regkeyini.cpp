#include "ui/regkeyini.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <string>
#include <string_view>

namespace vdl::ui {

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Section and key names of an INI file match without regard to case, as they always have.
bool SameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

// Read straight from the file each time: a cached reader would miss a rewrite that keeps the
// file's size within its time-stamp resolution.
vdl::platform::RegistryRoot ReadRegistryRootChoice(const std::filesystem::path& ini_file) {
    std::ifstream in(ini_file, std::ios::binary);
    std::string line;
    bool in_section = false;
    while (std::getline(in, line)) {
        const std::string_view l = Trim(line);
        if (l.starts_with('[')) {
            const auto close = l.find(']');
            in_section =
                close != std::string_view::npos && SameName(Trim(l.substr(1, close - 1)), "regkey");
            continue;
        }
        const auto eq = l.find('=');
        if (!in_section || eq == std::string_view::npos) continue;
        if (!SameName(Trim(l.substr(0, eq)), "regkeyroot")) continue;
        return Trim(l.substr(eq + 1)) == "machine" ? vdl::platform::RegistryRoot::Machine
                                                   : vdl::platform::RegistryRoot::User;
    }
    return vdl::platform::RegistryRoot::User;
}

}  // namespace vdl::ui
