#pragma once
// The station's program folder ("home"): ini files, logs, camera models, schedules, caption
// settings, the default camera base folder and the reader's shared-memory files.
// $VARDOLIN_HOME, else $XDG_DATA_HOME/vardolin, else ~/.local/share/vardolin; created on first use.
#include <filesystem>

namespace vdl::platform {

std::filesystem::path ProgramFolder();
// The folder of the running executable, where read-only assets installed with it lie.
std::filesystem::path ExecutableFolder();

}  // namespace vdl::platform
