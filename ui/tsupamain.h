#pragma once
// The station's main window. It is thin: it builds the controls (named as the station names
// them), forwards their commands to the station's logic and does what the logic asks of a
// window (StationView).
#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "ui/alarmcommands.h"
#include "ui/browser/recordingscommands.h"
#include "ui/browser/recordingstab.h"
#include "ui/browser/tgetdatetime.h"
#include "ui/tprogress.h"
#include "ui/export/mjpegavicommand.h"
#include "ui/export/progressdialog.h"
#include "ui/editors/settingseditorwindows.h"
#include "ui/tripanalysis/tripanalysiswindows.h"
#include "ui/grid/cameragrid.h"
#include "ui/liveview/liveframerouter.h"
#include "ui/liveview/liveview.h"
#include "ui/liveview/statuspanel.h"
#include "ui/mainalarmwindow.h"
#include "ui/motion/managermotioncameras.h"
#include "ui/motion/motionsettingscommand.h"
#include "ui/motion/motionsettingswindow.h"
#include "ui/player/tmjpegplayer.h"
#include "ui/prompter.h"
#include "ui/schedules/talarm_schedule.h"
#include "ui/schedules/tpatrol_schedule_edit.h"
#include "ui/schedules/tschedule_edit.h"
#include "ui/ptz/ptzcontrols.h"
#include "ui/station.h"
#include "ui/timageproc.h"
#include "ui/stationview.h"

namespace vdl::ui {

class Tsupamain final : public QMainWindow, public StationView {
    Q_OBJECT

  public:
    // Runs FormCreate (the logs and the start line).
    Tsupamain(StationOptions options, Prompter& prompter);
    ~Tsupamain() override;

    Station& station() { return station_; }
    bool InitSystem() { return station_.InitSystem(); }
    // Closes as the File menu's command does, without a password (signals, remote requests).
    void RequestClose();
    // The recording player window, made when first asked for (and again when it was freed).
    Tmjpegplayer& Player();
    void WirePlayerTools(Tmjpegplayer& player);
    // "Esitä tallenne...": a recording chosen by the operator, played in file mode.
    void PlayMJPEG1Click();

    // The recordings tab "Tallenteet" and its commands; null until the start-up bound the
    // recordings browser. The time-line search ("Etsi" on the tab and in "&Tallenteet") and
    // the properties window plug in here; an empty hook hides its button or entry.
    RecordingsTab* RecordingsPage() { return recordings_tab_; }
    RecordingsCommands* Recordings() { return recordings_commands_.get(); }
    void SetRecordingsSearch(std::function<void()> search);
    void SetRecordingsProperties(std::function<void(const std::string& path)> properties);

    // ---- StationView ---------------------------------------------------------------------
    void SetHourglass(bool on) override;
    void ShowWaitWindow(bool on) override;
    void PumpMessages() override;
    void RefreshStatus() override;
    void RefreshGrids() override;
    void ClearLiveView() override;
    void StartResizeTimer() override;
    void ShowLogOffControls(bool visible) override;
    void ShowCameraBusy(bool busy) override;
    void SelectCamera(int number) override;
    void CameraListLoaded(int count) override;
    bool SchedulerOn() const override { return ToolButton1_ && ToolButton1_->isChecked(); }
    void OpenAddress(const std::string& url) override;
    void Minimise() override;
    void SetOfpsText(const std::string& text) override;
    void SetOfpsChecked(bool checked) override;
    void ApplyPlacement(const WindowPlacement& placement) override;
    WindowPlacement CurrentPlacement() const override;
    void ShowCameraFolder(const std::string& text) override;
    void SetCaption(const std::string& caption) override;
    void SetThumbnailCellSize(int width, int height) override;
    void ApplyHiddenPanels(bool thumbnails, bool main_panel, bool toolbars) override;
    int MeasureColourDepth() const override;
    void FrameArrived(const vdl::engine::CameraFrame& frame) override;
    void CameraStateChanged(int index, int code) override;
    void ManagerCreated(vdl::engine::twebcammanager& manager) override;

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    QAction* AddCommand(QMenu* menu, const char* name, const QString& text,
                        const std::function<void()>& command);
    void BuildMenus();
    void BuildPrintCommands(QMenu* file, Prompter& prompter);
    void AddMjpegAviCommand(QMenu* menu);
    void BuildToolBars();
    void BuildCentre();
    // tsupamain_recordings.cpp
    void BuildRecordingsTab(vdl::rec::tdiskthumbmanager& browser);
    void AddRecordingsCommands(QMenu* menu);
    void FolderChanged();
    void BuildAlarmCommands();
    void ShowAlarmSwitches(const AlarmSwitchState& state);
    void ShowSchedulerButton(bool on);
    // "Asetukset": the schedule editors (administrator gate).
    void Schedules1Click();
    void EditPatrolSchedules1Click();
    void EditAlarmSchedules1Click();

    // Before the station, which hands it to the alarm manager it creates.
    MainAlarmWindow alarm_window_;
    Station station_;
    bool close_without_password_ = false;
    QLabel* ofpslabel_ = nullptr;
    QLabel* Label27_ = nullptr;
    QLabel* StatusLabel_ = nullptr;
    QTabWidget* PageControl2_ = nullptr;
    QWidget* ThumbnailPanel_ = nullptr;
    QToolBar* ToolBar1_ = nullptr;
    QToolBar* ToolBar2_ = nullptr;
    QToolButton* ToolButton9_ = nullptr;
    QToolButton* ToolButton11_ = nullptr;
    QToolButton* ToolButton1_ = nullptr;
    // The alarm schedule editor exists from the start, the other two from their first use.
    Tschedule_edit* schedule_edit_ = nullptr;
    Tpatrol_schedule_edit* patrol_schedule_edit_ = nullptr;
    Talarm_schedule* alarm_schedule_ = nullptr;
    QAction* LogOffAdministrator1_ = nullptr;
    QAction* OverallFramesPerSecOFPS1_ = nullptr;
    // The alarm commands: the master switch and the radio items of the local and remote
    // alarms.
    QToolButton* alarmbtn_ = nullptr;
    QAction* Enable1_ = nullptr;
    QAction* Disable1_ = nullptr;
    QAction* Enabled1_ = nullptr;
    QAction* Disabled1_ = nullptr;
    QLabel* waitform_ = nullptr;
    QTimer resizetimer_;
    // The views of the cameras, made once the camera manager exists.
    LiveView* live_view_ = nullptr;
    CameraGrid* DrawGrid11_ = nullptr;
    StatusPanel* Panel9_ = nullptr;
    std::unique_ptr<LiveFrameRouter> router_;
    // The motion settings window and its menu command, made with the views.
    std::unique_ptr<ManagerMotionCameras> motion_cameras_;
    std::unique_ptr<vdl::alarms::Tmotionsettings> motion_settings_;
    MotionSettingsWindow* motion_window_ = nullptr;
    std::unique_ptr<MotionSettingsCommand> motion_command_;
    // The alarm, FTP, mask and tripwire editors and their commands.
    std::unique_ptr<SettingsEditorWindows> editors_;
    // The tripwire analysis of the marked cameras.
    std::unique_ptr<TripAnalysisWindows> trip_analysis_;
    std::pair<int, int> cell_size_{160, 120};
    // The AVI export of the selected recordings and its progress window.
    std::unique_ptr<ProgressDialog> avi_progress_;
    std::unique_ptr<MjpegAviCommand> mjpeg_avi_;
    Prompter& prompter_;
    QPointer<Tmjpegplayer> player_;
    // "Kuvan parannus", shared by the live view and the player.
    Timageproc* imageproc_ = nullptr;
    // The recordings tab, its commands, their progress and date windows.
    RecordingsTab* recordings_tab_ = nullptr;
    std::unique_ptr<RecordingsCommands> recordings_commands_;
    Tprogress* recordings_progress_ = nullptr;
    Tgetdatetime* getdatetime_ = nullptr;
    QAction* ToolButton5_ = nullptr;
    // The search and properties hooks, kept for a tab made after they were given.
    std::function<void()> recordings_search_;
    std::function<void(const std::string&)> recordings_properties_;
    // The pan-tilt-zoom side, made with the views; it goes first.
    std::unique_ptr<PtzControls> ptz_;
};

}  // namespace vdl::ui
