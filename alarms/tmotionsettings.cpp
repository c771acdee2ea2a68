/*
 * Moves three motion values between their stores and the dialog's sliders. Opening the dialog or
 * clicking a radio button settles which target is edited, the basic settings or one camera, and
 * reloads the sliders from it, so Open has to run before the sliders stand for a given camera.
 * Slider moves stay in memory until Button2Click copies them into the record and writes them to
 * that same target.
 */
#include "alarms/tmotionsettings.h"

#include <algorithm>
#include <utility>

#include "alarms/motionsettingsstore.h"

namespace vdl::alarms {

Tmotionsettings::Tmotionsettings(MotionCameraAccess& cameras,
                                 std::function<vdl::platform::RegistryRoot()> root)
    : cameras_(cameras), root_(std::move(root)) {}

int Tmotionsettings::Clamp(int v) {
    return std::clamp(v, int{tmotionsettingsrec::kMinValue}, int{tmotionsettingsrec::kMaxValue});
}

// A stored 0 leaves the default in place, field by field: 0, 8, 0 gives 2, 8, 17.
tmotionsettingsrec Tmotionsettings::GetSettings(int camera, bool basic) const {
    if (basic) return ReadBasicMotionSettings(root_());
    tmotionsettingsrec rec = tmotionsettingsrec::Defaults();
    if (camera < 1) return rec;
    const std::optional<MotionValues> own = cameras_.CameraMotionValues(camera);
    if (!own) return rec;
    if (own->cell_size != 0) rec.SetCellSize(own->cell_size);
    if (own->threshold != 0) rec.SetThreshold(own->threshold);
    if (own->sensitivity != 0) rec.SetSensitivity(own->sensitivity);
    return rec;
}

void Tmotionsettings::LoadSliders() {
    record_ = GetSettings(camera_, basic_);
    SetCellSize(record_.CellSize());
    SetThreshold(record_.Threshold());
    SetSensitivity(record_.Sensitivity());
}

void Tmotionsettings::Open(int camera, bool basic) {
    camera_ = camera;
    basic_ = basic || camera < 1;
    LoadSliders();
}

// Reloading replaces slider moves not yet saved with the stored values of the chosen target.
void Tmotionsettings::RadioButton1Click(bool basic_checked) {
    basic_ = basic_checked || camera_ < 1;
    LoadSliders();
}

void Tmotionsettings::Button1Click() {
    if (!basic_ && camera_ >= 1) cameras_.ReplaceCameraMotionValues(camera_, MotionValues{});
    // Only the sliders change here; record_ keeps the loaded values until Button2Click.
    cell_size_ = tmotionsettingsrec::kDefaultCellSize;
    threshold_ = tmotionsettingsrec::kDefaultThreshold;
    sensitivity_ = tmotionsettingsrec::kDefaultSensitivity;
}

void Tmotionsettings::Button2Click() {
    record_.SetCellSize(cell_size_);
    record_.SetThreshold(threshold_);
    record_.SetSensitivity(sensitivity_);
    if (basic_) {
        WriteBasicMotionSettings(root_(), record_);
        return;
    }
    cameras_.ReplaceCameraMotionValues(camera_, {cell_size_, threshold_, sensitivity_});
}

}  // namespace vdl::alarms
