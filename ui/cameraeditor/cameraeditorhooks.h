#pragma once
// What the camera editor needs of the rest of the station: where models, schedules and
// camera folders live, the manager's model table, and the windows its buttons open. An
// empty window hook hides its button.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "alarms/manager/talarmsettingsrec.h"
#include "engine/models/cameramodels.h"

namespace vdl::ui {

struct CameraEditorHooks {
    // Holds the *.CDF model files and the *.SCH / *.PSC schedule files.
    std::filesystem::path program_folder;
    // The camera manager's base folder, read at each opening.
    std::function<std::string()> base_folder;
    // The manager's model table (presets are looked up there); empty: no table.
    std::function<std::shared_ptr<const vdl::engine::ModelTable>()> models;
    // "Hälytykset...": the alarm editor on the camera's own record and its use-global byte.
    std::function<bool(vdl::alarms::talarmsettingsrec&, bool& use_global)> alarms;
    // "Muokkaa maskia" / "Muokkaa ansalankoja": the editors of the main window's current
    // camera (not the record being edited).
    std::function<void()> mask;
    std::function<void()> tripwires;
    // "VFW ajuri...": the capture devices as "description version"; empty: the machine's.
    std::function<std::vector<std::string>()> capture_devices;
};

}  // namespace vdl::ui
