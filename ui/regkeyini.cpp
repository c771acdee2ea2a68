/*
 * Reads and rewrites one INI setting by scanning lines, with the same rules for section and key
 * names both ways. The first regkeyroot found in a regkey section decides, and the writer makes
 * sure that this one holds the new choice. The edit itself is done on text in memory; only then is
 * the file replaced.
 */
#include "ui/regkeyini.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace vdl::ui {

namespace {

// The result is a view into the argument and valid only as long as that text. It also takes off
// the '\r' that binary reading leaves at line ends.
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
            // For "[regkey]" close is 7, so the name is the 6 characters from 1 on. A header
            // without ']' ends the section too.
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

std::string WithRegistryRootChoice(const std::string& ini, bool machine) {
    const std::string line = std::string("regkeyroot=") + (machine ? "machine" : "user");
    std::istringstream in(ini);
    std::string out;
    std::string l;
    bool in_section = false;
    bool section_seen = false;
    bool done = false;
    // Adds the key when a regkey section ends without one, at the next header or at the end of the
    // text: with the lines "[regkey]", "a=1", "[x]" it goes between the last two.
    const auto close_section = [&] {
        if (in_section && !done) {
            out += line + "\r\n";
            done = true;
        }
    };
    while (std::getline(in, l)) {
        // Each line is written back with "\r\n", so a '\r' kept here would be doubled.
        if (!l.empty() && l.back() == '\r') l.pop_back();
        const std::string_view t = Trim(l);
        if (t.starts_with('[')) {
            close_section();
            const auto end = t.find(']');
            in_section = end != std::string_view::npos && SameName(Trim(t.substr(1, end - 1)), "regkey");
            section_seen = section_seen || in_section;
        } else if (in_section && !done) {
            const auto eq = t.find('=');
            if (eq != std::string_view::npos && SameName(Trim(t.substr(0, eq)), "regkeyroot")) {
                out += line + "\r\n";
                done = true;
                continue;
            }
        }
        out += l + "\r\n";
    }
    close_section();
    // A section that was seen already has its key by now; an empty text becomes just these two
    // lines.
    if (!section_seen) out += "[regkey]\r\n" + line + "\r\n";
    return out;
}

void WriteRegistryRootChoice(const std::filesystem::path& ini_file, bool machine) {
    std::string old;
    // The stream lives only within this if, so the file is closed again before AtomicReplace; a
    // file that doesn't exist yet counts as empty text.
    if (std::ifstream in{ini_file, std::ios::binary})
        old.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const std::string text = WithRegistryRootChoice(old, machine);
    vdl::platform::AtomicReplace(
        ini_file, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

}  // namespace vdl::ui
