#pragma once
// What the status panel says about the current camera and which of its buttons are down,
// worked out from plain camera facts.
#include <optional>
#include <string>

namespace vdl::ui {

struct CameraStatusFacts {
    bool enabled = false;
    bool running = false;
    int mode = 0;  // EffectiveMode: 255 watch, 254 motion, 253 no motion, 0 every frame
    bool use_mask = false;
};

// Label4.
std::string StatusModeText(const CameraStatusFacts& facts);

enum class ModeButton { None, Monitor, Motion, NoMotion, Record, Stop };
// The one mode button that is down (monbtn, motionbtn, no_motionbtn, recbtn or stopbtn).
ModeButton PressedModeButton(const CameraStatusFacts& facts);

struct PatrolButtonState {
    bool keep = false;  // left as it is (cameras of connection type 3)
    bool enabled = false;
    bool down = false;
    int image = 72;  // 71 patrol available, 72 none
};
// preset_count is the camera model's, nullopt when the model is not found.
PatrolButtonState PatrolButton(int connection_type, std::optional<int> preset_count,
                               bool patrol_running);

// Label16: the description, or the name when there is none.
std::string CameraCaption(const std::string& name, const std::string& description);

}  // namespace vdl::ui
