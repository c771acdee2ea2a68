#pragma once
// The quick bar's camera list in the registry: under the configured root, one string value per
// button named by its place "0", "1", ... holding the camera's name.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace vdl::ui {

inline constexpr const char* kQuickBarListKey = "Software\\Quillon\\MiravellPro\\QuickBar";

// The names from "0" on, up to the first missing value; a value that cannot be read ends the
// list there. No key: no names.
std::vector<std::string> LoadQuickBarNames(vdl::platform::RegistryRoot root);

// Writes the names as "0".."n-1" (nullopt entries, buttons whose camera is gone, are left out
// and do not leave gaps), then deletes the values from "n" on. The key is never deleted
// first, so a failure midway keeps a usable list. False when the key cannot be opened.
bool SaveQuickBarNames(vdl::platform::RegistryRoot root,
                       const std::vector<std::optional<std::string>>& names);

// The list emptied while the bar is closed: the key goes and comes back without values.
void ClearQuickBarList(vdl::platform::RegistryRoot root);

}  // namespace vdl::ui
