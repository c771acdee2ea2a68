#include "ui/liveview/statuspaneltext.h"

namespace vdl::ui {

std::string StatusModeText(const CameraStatusFacts& f) {
    if (!f.enabled) return "Kamera kytketty pois päältä";
    if (!f.running) return "Pysäytetty";
    switch (f.mode) {
        case 255:
            return "Seuranta";
        case 254:
            return f.use_mask ? "Liiketunnistus maskin kanssa" : "Liiketunnistus";
        case 0:
            return "Talletus";
        case 253:
            return "Ei-liike tunnistus";
        default:
            return "";
    }
}

ModeButton PressedModeButton(const CameraStatusFacts& f) {
    if (!f.running) return ModeButton::Stop;
    switch (f.mode) {
        case 255:
            return ModeButton::Monitor;
        case 254:
            return ModeButton::Motion;
        case 253:
            return ModeButton::NoMotion;
        case 0:
            return ModeButton::Record;
        default:
            return ModeButton::None;
    }
}

PatrolButtonState PatrolButton(int connection_type, std::optional<int> preset_count,
                               bool patrol_running) {
    PatrolButtonState s;
    if (connection_type == 3) {
        s.keep = true;
        return s;
    }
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
