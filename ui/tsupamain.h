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

#include "engine/manager/cameramanagerview.h"
#include "ui/alarmcommands.h"
#include "ui/cameraeditor/cameramodelcommands.h"
#include "ui/cameraeditor/tnewwebcamdlg.h"
#include "ui/cameralist/cameralistcommands.h"
#include "ui/cameralist/tloadingwc.h"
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
#include "ui/liveview/resizetimer.h"
#include "ui/multicam/displaywindows.h"
#include "ui/multicam/multicampage.h"
#include "ui/multicam/multicamside.h"
#include "ui/motion/managermotioncameras.h"
#include "ui/motion/motionsettingscommand.h"
#include "ui/motion/motionsettingswindow.h"
#include "ui/player/tmjpegplayer.h"
#include "ui/preferences/preferencescommand.h"
#include "ui/preferences/tpreferences.h"
#include "ui/preferences/tproxysetup.h"
#include "ui/preferences/tselthumbsize.h"
#include "ui/prompter.h"
#include "ui/schedules/talarm_schedule.h"
#include "ui/schedules/tpatrol_schedule_edit.h"
#include "ui/schedules/tschedule_edit.h"
#include "ui/ptz/ptzcontrols.h"
#include "ui/quickbar/tquickbar.h"
#include "ui/search/tmjpproperties.h"
#include "ui/search/tsearchdlg.h"
#include "ui/station.h"
#include "ui/timageproc.h"
#include "ui/dialogs/taboutbox.h"
#include "ui/dialogs/twaitform.h"
#include "ui/dialogs/tchecknew.h"
#include "ui/dialogs/tjoinmail.h"
#include "ui/dialogs/tselectwebcam.h"
#include "ui/dialogs/tshowtextfile.h"
#include "ui/desktopopen.h"
#include "ui/tray/trayicon.h"
#include "ui/stationview.h"

namespace vdl::ui {

class Tsupamain final : public QMainWindow,
                        public StationView,
                        public vdl::engine::CameraManagerView,
                        public MultiCamSide {
    Q_OBJECT

  public:
    // Runs FormCreate (the logs and the start line).
    Tsupamain(StationOptions options, Prompter& prompter);
    ~Tsupamain() override;

    Station& station() { return station_; }
    bool InitSystem() { return station_.InitSystem(); }
    // Closes as the File menu's command does, without a password (signals, remote requests).
    void RequestClose();
    // The program's message loop: runs until the station closes. A close ends it whatever
    // windows and nested loops are open at the time (see closeEvent).
    int RunMessageLoop();
    // The recording player window, made when first asked for (and again when it was freed).
    Tmjpegplayer& Player();
    // The camera editor (made on first use, then kept): the camera-list commands call its
    // EditCamera. EditCameraModels opens the model editor; true when a model was saved.
    Tnewwebcamdlg& CameraEditor();
    bool EditCameraModels();
    void WirePlayerTools(Tmjpegplayer& player);
    // "Esitä tallenne...": a recording chosen by the operator, played in file mode.
    void PlayMJPEG1Click();
    // The settings commands (tsupamain_preferences.cpp): "Asetukset...", "Tekstit kuvissa...",
    // "Proxyasetukset..." and a click on the motion gauge. The grid menu's "Etsi kamera..." and
    // "Muuta pikkukuvan kokoa" reach their dialogs through SetGridDialogs (tsupamain_wiring.cpp).
    void Preferences1Click();
    void Captions1Click();
    void ProxySetup1Click();
    void MMLEDGauge5Click();

    // ---- Tray, help, about, version check and the small dialogs (tsupamain_small.cpp) -------
    // Tip and image of the tray icon for the running cameras (nothing without an icon).
    void UpdateTrayIcon();
    // Hides the main window and the display windows instead of minimising them, when the tray
    // icon or the camera bar is there to bring them back; otherwise nothing happens.
    void MinimizeToTray();
    // Shows the main window and the display windows again, without a password.
    void RestoreMainWindow();
    // Null when the settings leave the icon off or the desktop has no tray.
    TrayIcon* Tray() { return tray_.get(); }
    // The text viewer (made on first use): the error log, a camera's last reply header.
    Tshowtextfile& TextViewer();
    void Contents1Click();
    void About1Click();
    void Checkfornewversion1Click();
    void JoinMailingList1Click();
    void Leavemailinglist1Click();
    void Sendusacomment1Click();
    void Errorlogging1Click();
    void Viewerrorlog1Click();
    // "Näytä hälytysloki": the alarms log in the text viewer (operator gate).
    void ShowAlarmLog1Click();
    // ---- "&Näytä": the panel switches and the picture commands (tsupamain_panels.cpp) -----
    // Each passes the operator gate, shows or hides its part, stores the state (kept over a
    // restart) and lays the window out again.
    void ShowThumbnails1Click();
    void ShowMainPanel1Click();
    void ShowToolbars1Click();
    // "Tallenna kuva...": what the live view shows, as a JPEG file.
    void SaveCurrentPicture1Click();
    void Sendtosystemtray1Click() { MinimizeToTray(); }
    // The display windows' side of hiding and restoring (set by whoever owns them).
    std::function<void(bool visible)> ShowDisplayWindows;
    Tchecknew* CheckNewWindow() { return checknew_; }
    Tjoinmail* JoinMailWindow() { return joinmail_; }
    Tselectwebcam& WebcamFinder();
    // ---- Quick bar ("Kamerapalkki") ------------------------------------------------------
    // The open bar, nullptr while it is closed.
    Tquickbar* QuickBar() const { return quickbar_; }
    void ToolButton25Click();
    void OpenQuickBar();
    // Saves the bar's list and docking state, then closes it.
    void ReleaseQuickBar();
    // The bar closed itself: the window forgets it, releases its button and comes back with
    // the display windows.
    void CameraBarClosed();
    // Empties the stored list while the bar is closed (before the camera list changes).
    void ClearQuickBarList();
    // Set by the windows that own these commands; each may stay empty.
    std::function<void()> CameraBarClosedHook;
    std::function<void()> EditCameraHook;
    // ---- Multi-camera page and display windows (tsupamain_multicam.cpp) -----------------
    // Both null until the camera manager exists.
    MultiCamPage* MultiCam() { return multicam_page_; }
    DisplayWindows* DisplayWindowSlots() { return display_windows_.get(); }
    // All cells empty; cells in reading order 1, 2, 3, ... Both repaint.
    void ClearMultiCamGrid();
    void FillMultiCamGrid();
    // The page of PageControl2 now shown: behind the operator gate (a refusal goes back to
    // the page shown before); the multi-camera page lays its cells out on entry.
    void PageControl2Change(int index);
    // Told whenever its page is shown (true) or left (false).
    void SetPageActivation(QWidget* page, std::function<void(bool shown)> hook);
    std::optional<MainPage> VisiblePage() const;
    // "Uusi Näyttöikkuna...".
    void NewDisplayWindow1Click();

    // ---- MultiCamSide ----------------------------------------------------------------------
    void ShowMultiCameraTab(bool on) override;
    bool MultiCameraTabActive() const override;
    void ApplyRotationSetting(int stored) override;
    void ApplyMultiCamGrid(int rows, int cols) override;
    void RestoreDisplayWindows(const vdl::engine::DispWinsImage& image) override;
    vdl::engine::DispWinsImage SaveDisplayWindows() const override;
    void CloseDisplayWindows() override;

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

    // ---- CameraManagerView (tsupamain_cameralist.cpp) --------------------------------------
    void ShowLoadingProgress(int done, int total) override;
    void HideLoading() override;
    void RepaintGrid() override;
    void RepaintGridCell(int column, int row) override;
    int GridColumns() const override;
    void ShowError(const std::string& message) override;

    // The camera-list commands and the windows they reach through hooks.
    CameraListCommands& CameraList() { return *cameralist_; }
    // The camera editor and the model editor: their commands (and the offer of a new camera
    // when there is none) show only once they are given.
    void SetCameraEditor(std::function<bool(vdl::engine::twebcamsettings&, bool)> edit_camera,
                         std::function<bool()> edit_models);
    Tloadingwc& LoadingWindow() { return *loadingwc_; }
    // "Etsi kamera..." runs the camera search on the grid (it ends with the grid's
    // SelectWebcamResult and ComboBox1Change); "Muuta pikkukuvan kokoa" asks for a cell size
    // (width, height). Their entries show once they are given.
    void SetGridDialogs(std::function<void(CameraGrid&)> select_webcam,
                        std::function<std::optional<std::pair<int, int>>()> thumbnail_size);

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    QAction* AddCommand(QMenu* menu, const char* name, const QString& text,
                        const std::function<void()>& command);
    void BuildMenus();
    void BuildPrintCommands(QMenu* file, Prompter& prompter);
    void AddMjpegAviCommand(QMenu* menu);
    void BuildPreferenceCommands(QMenu* settings);
    PreferencesCommand& Preferences();
    void BuildToolBars();
    // tsupamain_cameralist.cpp: the camera-list commands in "&Kamerat" and "&Tiedosto", the
    // tool button "Muokkaa kameraa", the grid menu thumbpopup and its twin entries in "&Näytä".
    void BuildCameraListCommands();
    void BuildGridMenu(QMenu* view);
    void WireGridCommands();
    void WireNewCamera();
    void ShowCameraListActions();
    void BuildQuickBarButton();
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
    void BuildSmallCommands();
    void BuildPanelCommands(QMenu* view);
    void BuildPictureCommands(QMenu* menu);
    // A checkable item the click has already moved, behind the operator gate: its new state,
    // or the gate's error after the mark is moved back.
    bool GatedToggle(QAction& item);
    void CreateTray();
    void RunJoinMail(vdl::engine::MailingListKind kind);
    void BuildMultiCamPage(vdl::engine::twebcammanager& manager);
    // tsupamain_wiring.cpp: the windows of other commands behind each command's hooks, made at
    // construction, and the frame router's later consumers, once the views exist.
    void ConnectCommandWindows();
    // The time-line search and the file properties, made on first use.
    Tsearchdlg* searchdlg_ = nullptr;
    Tmjpproperties* properties_ = nullptr;
    // "Valitse pienkuvan koko" over the live picture: the chosen cell size.
    std::optional<std::pair<int, int>> AskThumbnailSize();
    void ConnectFrameWindows();
    void BuildDisplayWindowCommands();

    // Before the station, which hands it to the alarm manager it creates.
    MainAlarmWindow alarm_window_;
    Station station_;
    bool close_without_password_ = false;
    bool in_close_ = false;
    bool loop_running_ = false;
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
    Twaitform* waitform_ = nullptr;
    // Made with the views; lays them out once after the window or a panel changed size.
    std::unique_ptr<ResizeTimer> resizetimer_;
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
    Tnewwebcamdlg* camera_editor_ = nullptr;
    std::unique_ptr<CameraModelCommands> model_commands_;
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
    // The camera-list commands, their dialogs and the grid menu.
    std::unique_ptr<CameraListCommands> cameralist_;
    Tloadingwc* loadingwc_ = nullptr;
    QMenu* thumbpopup_ = nullptr;
    QAction* StatusLEDs1_ = nullptr;
    QAction* WebcamHints1_ = nullptr;
    // Entries shown only while the window behind them is there.
    std::vector<std::pair<QAction*, std::function<bool()>>> gated_actions_;
    std::function<void(CameraGrid&)> select_webcam_;
    std::function<std::optional<std::pair<int, int>>()> thumbnail_size_;
    // "Monikam." (TabSheet1; its page is made with the views) and the display windows.
    QWidget* TabSheet1_ = nullptr;
    MultiCamPage* multicam_page_ = nullptr;
    std::unique_ptr<DisplayWindows> display_windows_;
    QAction* NewDisplayWindow1_ = nullptr;
    QWidget* shown_page_ = nullptr;
    bool page_change_quiet_ = false;
    std::vector<std::pair<QWidget*, std::function<void(bool)>>> page_activation_;
    // The preferences, proxy and thumbnail-size dialogs, made on first use, and their commands.
    TPreferences* preferences_ = nullptr;
    Tproxysetup* proxysetup_ = nullptr;
    Tselthumbsize* selthumbsize_ = nullptr;
    std::unique_ptr<PreferencesCommand> preferences_command_;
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
    // The tray icon and the small windows, each made on first use.
    std::unique_ptr<TrayIcon> tray_;
    Tshowtextfile* showtextfile_ = nullptr;
    Tselectwebcam* selectwebcam_ = nullptr;
    Tchecknew* checknew_ = nullptr;
    Tjoinmail* joinmail_ = nullptr;
    TAboutBox* aboutbox_ = nullptr;
    DesktopOpen* manual_open_ = nullptr;
    QAction* Errorlogging1_ = nullptr;
    QAction* thumbnails1_ = nullptr;
    QAction* ShowMainPanel1_ = nullptr;
    QAction* ShowToolbars1_ = nullptr;
    QToolButton* ToolButton25_ = nullptr;
    QPointer<Tquickbar> quickbar_;
};

}  // namespace vdl::ui
