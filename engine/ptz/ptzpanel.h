#pragma once
// What the "PTZ" window shows and sends for the current camera, without widgets: which of its
// ten buttons are enabled, the preset list, and the key each button, arrow key and preset entry
// hands to the senders. A turned camera exchanges left with right and up with down, so a press
// moves the picture the way the arrow shows.
#include <array>
#include <string>
#include <vector>

#include "engine/camera/twebcamsettings.h"
#include "engine/models/cameramodels.h"

namespace vdl::engine {

class PtzPanel {
  public:
    static constexpr int kButtons = 10;
    // Arrow key codes: left, up, right, down.
    static constexpr int kKeyLeft = 37, kKeyUp = 38, kKeyRight = 39, kKeyDown = 40;

    // The hint of SpeedButton n (1..10).
    static const char* Hint(int n);

    // Refills for the camera (null: no camera): model index, enabled buttons, preset entries.
    void UpdateControls(const ModelTable& models, const twebcamsettings* camera);

    int ModelIndex() const { return model_index_; }
    bool Enabled(int n) const { return n >= 1 && n <= kButtons && enabled_[n - 1]; }
    const std::vector<std::string>& Presets() const { return presets_; }

    // The key SpeedButton n sends; empty when the button is disabled (nothing is sent).
    std::string ButtonKey(int n) const;
    // The key an arrow key sends; empty for any other key, without a model, or when the
    // direction it stands for has no key.
    std::string ArrowKey(int key_code) const;
    // The preset template and number for preset entry i (0-based).
    std::string PresetTemplate() const { return preset_template_; }
    int PresetNumber(int entry) const { return entry + 1; }

  private:
    std::string ModelKey(int n) const;  // the model's key of button n, before the exchange

    int model_index_ = -1;
    bool turned_ = false;
    std::array<std::string, kButtons> keys_{};
    std::array<bool, kButtons> enabled_{};
    std::vector<std::string> presets_;
    std::string preset_template_;
};

}  // namespace vdl::engine
