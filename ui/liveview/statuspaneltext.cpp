/*
 * Maps plain camera facts to the panel's texts and button states, without touching widgets or the
 * camera, so each result depends on the arguments alone.
 */
#include "ui/liveview/statuspaneltext.h"

#include "engine/camera/recordingwindow.h"

namespace vdl::ui {

// The order of the checks sets the priority: disabled hides stopped, and stopped hides the mode.
// The mask is mentioned for motion mode only.
std::string StatusModeText(const CameraStatusFacts& f) {
    if (!f.enabled) return "Kamera kytketty pois päältä";
    if (!f.running) return "Pysäytetty";
    switch (f.mode) {
        case vdl::engine::kModeMonitor:
            return "Seuranta";
        case vdl::engine::kModeMotion:
            return f.use_mask ? "Liiketunnistus maskin kanssa" : "Liiketunnistus";
        case vdl::engine::kModeRecordAll:
            return "Talletus";
        case vdl::engine::kModeNoMotion:
            return "Ei-liike tunnistus";
        default:
            return "";
    }
}

// The enabled flag plays no part: a disabled camera that still runs in mode 254 gives Motion.
ModeButton PressedModeButton(const CameraStatusFacts& f) {
    if (!f.running) return ModeButton::Stop;
    switch (f.mode) {
        case vdl::engine::kModeMonitor:
            return ModeButton::Monitor;
        case vdl::engine::kModeMotion:
            return ModeButton::Motion;
        case vdl::engine::kModeNoMotion:
            return ModeButton::NoMotion;
        case vdl::engine::kModeRecordAll:
            return ModeButton::Record;
        default:
            return ModeButton::None;
    }
}

PatrolButtonState PatrolButton(int connection_type, std::optional<int> preset_count,
                               bool patrol_running) {
    PatrolButtonState s;
    if (connection_type == 3) {
        // The other fields keep their defaults and mean nothing when keep is set; the caller must
        // test it first.
        s.keep = true;
        return s;
    }
    // With 4 presets the button is enabled with image 71; with 0 or none it stays disabled, up and
    // at 72, even if a patrol is running.
    if (preset_count && *preset_count > 0) {
        s.enabled = true;
        s.image = 71;
        s.down = patrol_running;
    }
    return s;
}

std::string CameraCaption(const std::string& name, const std::string& description) {
    return description.empty() ? name : description;
}

}  // namespace vdl::ui
