/*
 * Loads, saves and clears an ordered list of names kept as numbered registry values. Loading stops
 * at the first missing number, so saving has to write without gaps and remove higher numbers left
 * from a longer list. Exceptions are caught here, and only SaveQuickBarNames tells its caller of a
 * failure.
 */
#include "ui/quickbar/quickbarlist.h"

#include <charconv>

namespace vdl::ui {

using vdl::platform::RegistryKey;
using vdl::platform::RegistryRoot;

std::vector<std::string> LoadQuickBarNames(RegistryRoot root) {
    std::vector<std::string> names;
    try {
        const RegistryKey key(root, kQuickBarListKey, false);
        for (std::size_t n = 0;; ++n) {
            const std::string value = std::to_string(n);
            if (!key.ValueExists(value)) break;
            auto name = key.ReadString(value);
            if (!name) break;
            names.push_back(std::move(*name));
        }
    } catch (...) {
        // No key (or one that cannot be opened): the names read so far.
    }
    return names;
}

bool SaveQuickBarNames(RegistryRoot root, const std::vector<std::optional<std::string>>& names) {
    try {
        RegistryKey key(root, kQuickBarListKey, true);
        std::size_t n = 0;
        for (const auto& name : names) {
            if (!name) continue;
            try {
                key.WriteString(std::to_string(n), *name);
                // Counts only after a successful write: if B of A, B, C fails, C is written as
                // "1".
                ++n;
            } catch (...) {
                // This button is left out; the next takes its place.
            }
        }
        for (const std::string& value : key.ValueNames()) {
            std::size_t index = 0;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), index);
            // The whole value name must be a number: with n = 5, "12" is deleted, while "4", "12a"
            // and "x" stay.
            if (ec == std::errc() && end == value.data() + value.size() && index >= n)
                key.DeleteValue(value);
        }
        return true;
    } catch (...) {
        return false;
    }
}

void ClearQuickBarList(RegistryRoot root) {
    try {
        vdl::platform::DeleteKey(root, kQuickBarListKey);
    } catch (...) {
    }
    try {
        // Runs whether or not the deletion worked: it brings the key back, and goes through "0" to
        // "255" in case the old key survived.
        RegistryKey key(root, kQuickBarListKey, true);
        for (int n = 0; n <= 255; ++n) key.DeleteValue(std::to_string(n));
    } catch (...) {
    }
}

}  // namespace vdl::ui
