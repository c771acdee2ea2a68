#pragma once
// The desktop database as xdg-open reads it when it opens a file itself (no desktop
// environment of its own): the entry file of an application id and the program its Exec line
// starts. The station asks it to learn whether an application was there to open a file.
#include <filesystem>
#include <optional>
#include <string>

namespace vdl::ui {

// The entry file of `id` ("vendor-app.desktop"): in the "applications" folder of each data
// folder in turn (XDG_DATA_HOME, then XDG_DATA_DIRS, with their usual defaults), the file
// itself, or "vendor/app.desktop", or the same searched in the folder's subfolders. The first
// one found is the one xdg-open runs. nullopt when there is none.
std::optional<std::filesystem::path> FindDesktopEntry(const std::string& id);

// Whether the program that the entry's Exec line starts exists: its first word an executable
// file, by its path or on PATH. False for an entry without an Exec line in its
// "[Desktop Entry]" group.
bool EntryProgramExists(const std::filesystem::path& entry);

}  // namespace vdl::ui
