#pragma once
// "vdlpro.ini" of the program folder chooses the settings root: section "regkey", key
// "regkeyroot"; the exact lower-case value "machine" selects the machine root, anything else
// (and a missing or unreadable file) the user root.
#include <filesystem>
#include <string>

#include "platform/registry.h"

namespace vdl::ui {

vdl::platform::RegistryRoot ReadRegistryRootChoice(const std::filesystem::path& ini_file);

// The ini text with regkeyroot set to "machine" or "user": other sections, keys and lines are
// kept; a missing section or key is added.
std::string WithRegistryRootChoice(const std::string& ini, bool machine);
// Rewrites the ini file whole (never half written); raises VdlError when it cannot.
void WriteRegistryRootChoice(const std::filesystem::path& ini_file, bool machine);

}  // namespace vdl::ui
