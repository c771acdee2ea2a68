#include "ui/preferences/registryrootchoice.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>

#include "engine/settings/tregconfig.h"
#include "platform/error.h"
#include "platform/files.h"

namespace vdl::ui {

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

std::string CopyReport(const std::vector<std::string>& failed) {
    if (failed.empty()) return kSettingsCopied;
    std::string text = kSettingsCopyFailed;
    for (std::size_t i = 0; i < failed.size(); ++i) text += (i ? ", " : "") + failed[i];
    return text;
}

void OfferRegistryCopy(Prompter& prompter) {
    if (prompter.Ask(kAskCopyToMachine, MessageKind::Information, Buttons::YesNoCancel) !=
        Answer::Yes)
        return;
    try {
        const auto failed = vdl::engine::tregconfig::CopyRegistrySettings(
            vdl::platform::RegistryRoot::User, vdl::platform::RegistryRoot::Machine);
        prompter.ShowMessage(CopyReport(failed),
                             failed.empty() ? MessageKind::Information : MessageKind::Error);
    } catch (const vdl::platform::VdlError& e) {
        prompter.ShowMessage(kSettingsCopyFailed + std::string(e.what()), MessageKind::Error);
    }
}

std::string WithRegistryRootChoice(const std::string& ini, bool machine) {
    const std::string line = std::string("regkeyroot=") + (machine ? "machine" : "user");
    std::istringstream in(ini);
    std::string out;
    std::string l;
    bool in_section = false;
    bool section_seen = false;
    bool done = false;
    const auto close_section = [&] {
        if (in_section && !done) {
            out += line + "\r\n";
            done = true;
        }
    };
    while (std::getline(in, l)) {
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
    if (!section_seen) out += "[regkey]\r\n" + line + "\r\n";
    return out;
}

void WriteRegistryRootChoice(const std::filesystem::path& ini_file, bool machine) {
    std::string old;
    if (std::ifstream in{ini_file, std::ios::binary})
        old.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const std::string text = WithRegistryRootChoice(old, machine);
    vdl::platform::AtomicReplace(
        ini_file, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

}  // namespace vdl::ui
