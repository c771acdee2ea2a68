#pragma once
// The station's program folder ("home"): ini files, logs, camera models, schedules, caption
// settings, the default camera base folder and the reader's shared-memory files.
// $VARDOLIN_HOME, else $XDG_DATA_HOME/vardolin, else ~/.local/share/vardolin; created on first use.
#include <filesystem>
#include <string_view>

namespace vdl::platform {

std::filesystem::path ProgramFolder();
// The folder of the running executable.
std::filesystem::path ExecutableFolder();

// Read-only files that come with the programs. In the build tree they lie beside the
// executable; installed, data files lie in <executable folder>/../share/vardolin and helper
// programs in <executable folder>/../libexec/vardolin (as the install rules place them).
// Nothing is ever written there.

// The data file `name` beside the executable, else in the installed data folder; empty when
// neither exists. The result is lexically normal (no "..").
std::filesystem::path FindDataFile(std::string_view name);
std::filesystem::path FindDataFile(const std::filesystem::path& exe_folder, std::string_view name);

// The helper program `name` beside the executable, else in the installed helper folder; the
// one beside the executable when neither exists, so that a failure to start it names a path.
std::filesystem::path HelperProgram(std::string_view name);
std::filesystem::path HelperProgram(const std::filesystem::path& exe_folder, std::string_view name);

}  // namespace vdl::platform
