/*
 * UpdateControls copies what the window needs out of the model, and the other methods answer from
 * that copy until the next call. Buttons and arrow keys share ModelKey, where the exchange for a
 * turned camera is made.
 */
#include "engine/ptz/ptzpanel.h"

#include "engine/camera/cameraaddresses.h"

namespace vdl::engine {

namespace {

// The button that sends in place of n on a turned camera.
int Exchanged(int n) {
    switch (n) {
        case 1: return 3;
        case 3: return 1;
        case 2: return 4;
        case 4: return 2;
        default: return n;
    }
}

}  // namespace

const char* PtzPanel::Hint(int n) {
    // The order is that of keys_ in UpdateControls; change both together.
    static const char* const kHints[kButtons] = {
        "Suuntaa vasemmalle", "Kallista ylös",    "Suuntaa oikealle", "Kallista alas",
        "Suuntaa kotiin",     "Loitonna",         "Lähennä",          "Tarkenna lähelle",
        "Autom. tarkennus",   "Tarkenna kauas"};
    return n >= 1 && n <= kButtons ? kHints[n - 1] : "";
}

void PtzPanel::UpdateControls(const ModelTable& models, const twebcamsettings* camera) {
    // Cleared before the early returns, so a missing camera or unknown model leaves nothing of the
    // previous one.
    model_index_ = -1;
    turned_ = false;
    keys_.fill({});
    enabled_.fill(false);
    presets_.clear();
    preset_template_.clear();
    if (camera == nullptr) return;
    const auto index = models.IndexOf(camera->ModelName());
    if (!index) return;
    model_index_ = static_cast<int>(*index);
    turned_ = camera->Turn();
    const tcameradefinition& m = models.Model(*index);
    keys_ = {m.PtzLeft(),     m.PtzUp(),        m.PtzRight(),     m.PtzDown(),
             m.PtzHome(),     m.PtzZoomOut(),   m.PtzZoomIn(),    m.PtzFocusNear(),
             m.PtzFocusAuto(), m.PtzFocusFar()};
    for (int i = 0; i < kButtons; ++i) enabled_[i] = !keys_[i].empty();
    preset_template_ = m.PresetTemplate();
    const CameraAddresses addresses(*camera);
    for (int i = 1; i <= m.PresetCount(); ++i) {
        const std::string code = addresses.PresetCode(i);
        // A preset without a code is listed by number, such as "Preset #3".
        presets_.push_back(code.empty() ? "Preset #" + std::to_string(i) : code);
    }
}

std::string PtzPanel::ModelKey(int n) const {
    if (model_index_ < 0 || n < 1 || n > kButtons) return {};
    // On a turned camera button 1 becomes 3 and reads keys_[2], the model's right key; buttons 5
    // to 10 keep their own.
    return keys_[(turned_ ? Exchanged(n) : n) - 1];
}

std::string PtzPanel::ButtonKey(int n) const {
    return Enabled(n) ? ModelKey(n) : std::string();
}

// Goes straight to ModelKey without asking Enabled, so a direction without a key simply gives an
// empty string.
std::string PtzPanel::ArrowKey(int key_code) const {
    switch (key_code) {
        case kKeyLeft: return ModelKey(1);
        case kKeyUp: return ModelKey(2);
        case kKeyRight: return ModelKey(3);
        case kKeyDown: return ModelKey(4);
        default: return {};
    }
}

}  // namespace vdl::engine
