#pragma once
// "vdlpro.ini" of the program folder chooses the settings root: section "regkey", key
// "regkeyroot"; the exact lower-case value "machine" selects the machine root, anything else
// (and a missing or unreadable file) the user root.
#include <filesystem>

#include "platform/registry.h"

namespace vdl::ui {

vdl::platform::RegistryRoot ReadRegistryRootChoice(const std::filesystem::path& ini_file);

}  // namespace vdl::ui
