#pragma once
// The operator's camera commands (start, stop, enable, disable, blank, recording modes, the
// camera's web pages) and their twins without prompts, which remote requests run on the main
// thread. The operator commands pass the password gate first and may ask and tell; the twins
// never show anything: what they cannot do goes to the error log.
//
// The start and stop commands pump events (cursor, wait window), and a remote command may
// arrive meanwhile: StartAllRunning and Stopping keep them from running twice, and no command
// holds a camera across a pump: it asks the manager for the camera again by number. No start
// of any kind runs while a stop or the close is under way: the stop has passed the cameras it
// stopped already, so a camera started then would still run when the stop ends.
#include <functional>
#include <string>

#include "engine/camera/recordingwindow.h"
#include "engine/manager/twebcammanager.h"
#include "engine/settings/tmaincontext.h"
#include "ui/busystate.h"
#include "ui/passwordgates.h"
#include "ui/prompter.h"
#include "ui/stationview.h"

namespace vdl::ui {

inline constexpr const char* kNoCamerasCreateQuestion =
    "Määritettyjä kameroita ei ole. Haluaisitko luoda sellaisen nyt?";
inline constexpr const char* kNoCamerasDefined = "Määritettyjä kameroita ei ole";
inline constexpr const char* kNoCamerasToStop = "Kameroita ei ole pysäytettäväksi";
inline constexpr const char* kNoCamerasToStart = "Kameroita ei ole käynnistettäväksi";
inline constexpr const char* kSchedulerStopQuestion =
    "Kameroita ohjataan Aikataululla - oletko varma, että haluat pysäyttää kaikki kamerat?";
inline constexpr const char* kNoCamerasInFolderQuestion =
    "Nykyisessä kansiossa ei ole yhtään kameroita. Haluaisitko luoda joitakin kameralistasta?";
inline constexpr const char* kNoSuitableLink =
    "Sopivaa linkkiä ei määritelty -- Käytä \"Muokkaa kameraa\" -välilehteä linkin "
    "määrittämiseen.";

// Recording modes of the mode buttons (the camera's Start modes): recbtn, no_motionbtn,
// motionbtn, monbtn.
using vdl::engine::kModeMonitor;
using vdl::engine::kModeMotion;
using vdl::engine::kModeNoMotion;
using vdl::engine::kModeRecordAll;

// Start all raises the pacing delay to at least this; single starts add kPacingStep.
inline constexpr int kStartAllPacingFloor = 200;
inline constexpr int kPacingStep = 20;

class CameraCommands {
  public:
    CameraCommands(vdl::engine::tmaincontext& context, PasswordGates& gates, BusyState& busy,
                   Prompter& prompter, StationView& view);

    void SetManager(vdl::engine::twebcammanager* manager) { manager_ = manager; }
    // The new-camera command; while there is none, the "create one now?" question is not asked.
    std::function<void()> NewCamera;

    // ---- Operator commands (gate first; errors reach the caller's boundary) ----------------
    void ToolButton8Click();  // start all
    void ToolButton9Click();  // stop all
    void Startselectedwebcams1Click();
    void Stopselectedwebcams1Click();
    void stopbtnClick();
    void monbtnClick(int mode);
    void ToolButton20Click();  // enable current
    void ToolButton19Click();  // disable current
    void Enableallwebcams1Click();
    void Disableallwebcams1Click();
    void Enableselectedwebcams1Click();
    void Disableselectedwebcams1Click();
    void BlankCurrentCamera1Click();
    void UnblankCurentCamera1Click();
    void Button22Click();      // the camera's home page
    void ToolButton22Click();  // the camera's settings page (administrator)

    // ---- Twins without prompts -----------------------------------------------------------
    void StartAllCameras();
    // The failover's start when the station becomes ONLINE: one that comes while a stop runs
    // is kept and runs once the stop has ended (the stop is below it on this thread, so it
    // cannot wait for it); during the close it starts nothing.
    void StartAllCamerasAfterStop();
    void StopAllCameras();
    void StopCamera(int number);
    void SetCameraMode(int number, int mode);
    void EnableCamera(int number, bool flag);

    // The address check of the web-page commands.
    static bool IsWebAddress(const std::string& url);

  private:
    // A start of cameras with StartAllRunning set throughout (the caller has checked that no
    // other start runs), under the hourglass when asked; the busy state ends when no camera
    // runs after it.
    enum class Hourglass { kHidden, kShown };
    void GuardedStart(Hourglass shown, const std::function<void()>& start);
    // A stop under the wait window and the hourglass; false when another stop is running.
    bool StopWithWaitWindow(const std::function<void()>& stop);
    // Sets Stopping for a stop that begins; runs the failover's start kept during the stop
    // that has just ended.
    void BeginStop();
    void StartKeptStart();
    int Count() const { return manager_ ? manager_->Count() : 0; }
    int Running() const { return manager_ ? manager_->RunningCount() : 0; }
    int Current() const { return context_.CurrentCamera.load(); }
    void Log(const std::string& text);
    bool ConfirmStopWhileScheduled();
    void OfferNewCamera(MessageKind kind);
    void EndIfIdle();
    void SetEnabledAndRefresh(int number, bool flag);
    void SetMarkedEnabled(bool flag);
    void OpenPage(bool map_page);

    vdl::engine::tmaincontext& context_;
    PasswordGates& gates_;
    BusyState& busy_;
    Prompter& prompter_;
    StationView& view_;
    vdl::engine::twebcammanager* manager_ = nullptr;
    bool start_after_stop_ = false;
};

}  // namespace vdl::ui
