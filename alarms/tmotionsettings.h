#pragma once
// The motion settings dialog without its widgets: it edits either the basic settings
// (MOTIONSETTINGS) or the current camera's own three values with three sliders ("Solun koko",
// "Muutettujen solujen osuus", "Herkkyys", each 1..25) and two radio buttons ("Nykyinen
// Webcam" = RadioButton1, "Perusasetukset" = RadioButton2). The window shows this state and
// calls the operations below; it is created once and refilled at every opening.
#include <cstdint>
#include <functional>
#include <optional>

#include "analysis/tmotionsettingsrec.h"
#include "platform/registry.h"

namespace vdl::alarms {

using vdl::analysis::tmotionsettingsrec;

// A camera's three motion values as its settings record holds them (twebcamsettings +5396,
// +5400, +5404), 0 meaning the default.
struct MotionValues {
    std::int32_t cell_size = 0;
    std::int32_t threshold = 0;
    std::int32_t sensitivity = 0;
    friend bool operator==(const MotionValues&, const MotionValues&) = default;
};

// What the dialog needs of the cameras; the camera manager provides it. Camera numbers are
// one-based.
class MotionCameraAccess {
  public:
    virtual ~MotionCameraAccess() = default;
    // nullopt when there is no such camera.
    virtual std::optional<MotionValues> CameraMotionValues(int camera) const = 0;
    // Copies the camera's settings record with these three values and hands the copy to the
    // camera's replace-settings operation, which stores it and saves the camera definitions.
    virtual void ReplaceCameraMotionValues(int camera, const MotionValues& values) = 0;
};

class Tmotionsettings {
  public:
    static constexpr const char* kCaption = "Liiketunnistuksen asetukset";

    // root gives the program-wide registry root at the time of each read or write.
    Tmotionsettings(MotionCameraAccess& cameras, std::function<vdl::platform::RegistryRoot()> root);

    // The basic settings when basic is set (whatever the camera), else the camera's own
    // values over the defaults; a camera below 1 or unknown gives the defaults.
    tmotionsettingsrec GetSettings(int camera, bool basic) const;

    // Opening the dialog: remember camera and basic (forced on without a camera), check the
    // matching radio button and load the sliders.
    void Open(int camera, bool basic);

    bool RadioButton1Enabled() const { return camera_ >= 1; }
    // "Perusasetukset" checked; "Nykyinen Webcam" is checked otherwise.
    bool BasicChecked() const { return basic_; }
    int Camera() const { return camera_; }

    int CellSize() const { return cell_size_; }
    int Threshold() const { return threshold_; }
    int Sensitivity() const { return sensitivity_; }
    // Slider positions; a value outside 1..25 is clamped as the slider would.
    void SetCellSize(int v) { cell_size_ = Clamp(v); }
    void SetThreshold(int v) { threshold_ = Clamp(v); }
    void SetSensitivity(int v) { sensitivity_ = Clamp(v); }

    // Either radio button clicked: basic_checked is the state of "Perusasetukset" afterwards.
    // Without a camera "Nykyinen Webcam" cannot be chosen.
    void RadioButton1Click(bool basic_checked);

    // "Palauta oletusasetukset": resets a camera's values at once (stored as 0, read back as
    // the defaults); the sliders go to 2, 5, 17. Basic settings change only on "Ok".
    void Button1Click();

    // "Ok": the sliders go into the record, which is written as MOTIONSETTINGS or into the
    // camera's settings. Raises VdlError(kMotionSaveFailed) when MOTIONSETTINGS cannot be
    // written; the record then still holds the slider values and nothing else changed.
    void Button2Click();

    // The record as it stands: the slider values after "Ok", the loaded values otherwise.
    const tmotionsettingsrec& Record() const { return record_; }

  private:
    static int Clamp(int v);
    void LoadSliders();

    MotionCameraAccess& cameras_;
    std::function<vdl::platform::RegistryRoot()> root_;
    int camera_ = 0;
    bool basic_ = true;
    tmotionsettingsrec record_ = tmotionsettingsrec::Defaults();
    int cell_size_ = tmotionsettingsrec::kDefaultCellSize;
    int threshold_ = tmotionsettingsrec::kDefaultThreshold;
    int sensitivity_ = tmotionsettingsrec::kDefaultSensitivity;
};

}  // namespace vdl::alarms
