#pragma once
// "Luo AVI valituista MJPEG -tiedostoista...": the motion-JPEG recordings selected in the
// recordings browser joined into one AVI file, in the browser's order, at EXTRA1's AVI frame
// rate, turned when the current camera turns its picture and with captions when they are on.
//
// The export runs on the main thread, one frame per step, and serves the window's pending
// events after every frame, so the window stays usable and "Peru" ends the export after the
// frame in hand.
#include <functional>

#include "engine/manager/twebcammanager.h"
#include "engine/settings/tmaincontext.h"
#include "recordings/recordingbrowser.h"
#include "ui/export/exportprogress.h"
#include "ui/passwordgates.h"
#include "ui/prompter.h"
#include "ui/stationview.h"

namespace vdl::ui {

inline constexpr const char* kNoMjpegSelected = "MJPEG -tiedostoja ei valittu";
inline constexpr const char* kAviCreateError = "Virhe AVI -tiedostoa luotaessa";
inline constexpr const char* kAviFromMjpegCaption = "Muunnetaan MJPEG -> AVI tiedostoksi";
inline constexpr const char* kAviExportRunning = "AVI -tiedoston luonti on jo käynnissä";

class MjpegAviCommand {
  public:
    MjpegAviCommand(vdl::engine::tmaincontext& context, PasswordGates& gates, Prompter& prompter,
                    StationView& view, ExportProgress& progress);

    // Null until the recordings browser exists: nothing is selected then.
    void SetBrowser(const vdl::rec::RecordingBrowser* browser) { browser_ = browser; }
    bool HasBrowser() const { return browser_ != nullptr; }
    void SetManager(const vdl::engine::twebcammanager* manager) { manager_ = manager; }

    // One export at a time: the export serves the window's events after every frame, and a
    // second one started meanwhile is refused with kAviExportRunning.
    void CreateAVIfromselectedMJPEGfiles1Click();
    bool Running() const { return running_; }
    // The station closes: the export in hand ends after its frame, its file closed normally.
    void Cancel() { cancelled_ = running_; }

  private:
    vdl::engine::tmaincontext& context_;
    PasswordGates& gates_;
    Prompter& prompter_;
    StationView& view_;
    ExportProgress& progress_;
    const vdl::rec::RecordingBrowser* browser_ = nullptr;
    const vdl::engine::twebcammanager* manager_ = nullptr;
    bool running_ = false;
    bool cancelled_ = false;
};

}  // namespace vdl::ui
