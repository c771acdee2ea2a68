/*
 * Builds the main window with its menus, tool bars, tabs and status line, and joins it to the
 * station that does the work. Commands run through the station's RunCommand; the station in turn
 * calls the view methods and hooks here to show its state. The constructor makes the frame, and
 * ManagerCreated adds the widgets that need a webcam manager, which is why many methods test
 * pointers for null. Closing has two steps as well: closeEvent stops the work, and while the
 * program's loop runs, the freeing waits until RunMessageLoop has left it.
 */
#include "ui/tsupamain.h"

#include <algorithm>
#include <tuple>

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>

#include "platform/error.h"
#include "platform/guard.h"
#include "platform/thread/mainthread.h"
#include "ui/cameracommands.h"
#include "ui/liveview/ledgauge.h"
#include "ui/modalrun.h"

namespace vdl::ui {

namespace {

// Adds the window's alarm window to the caller's options on their way into the station. Only the
// address is stored, so the alarm window must outlive the station's use of it.
StationOptions WithAlarmWindow(StationOptions options, vdl::alarms::AlarmWindow& window) {
    options.alarm_window = &window;
    return options;
}

}  // namespace

// The order of the build steps matters, since later ones look up or extend what earlier ones made.
// Members such as ptz_ and recordings_tab_ come later still, so the hooks set here test them at
// each call.
Tsupamain::Tsupamain(StationOptions options, Prompter& prompter)
    : alarm_window_(*this, [this](int number) { SelectCamera(number); }),
      station_(WithAlarmWindow(std::move(options), alarm_window_), *this, prompter),
      prompter_(prompter) {
    setObjectName(QStringLiteral("supamain"));
    setWindowTitle(QStringLiteral("Vardolin Pro"));
    imageproc_ = new Timageproc(this);
    editors_ = std::make_unique<SettingsEditorWindows>(station_.Context(), station_.Gates(),
                                                       prompter, *this);
    trip_analysis_ = std::make_unique<TripAnalysisWindows>(prompter, *this);
    BuildMenus();
    // Finds the File menu by the object name BuildMenus has just given it, so it cannot run
    // earlier and the name must stay the same in both places.
    BuildPrintCommands(menuBar()->findChild<QMenu*>(QStringLiteral("File1")), prompter);
    BuildToolBars();
    BuildCameraListCommands();
    // Needs ToolBar1_ from BuildToolBars for the alarm button, and thumbpopup_ already filled,
    // because it inserts an item into that menu.
    BuildAlarmCommands();
    BuildCentre();
    BuildSmallCommands();
    alarm_schedule_ = new Talarm_schedule(station_.ProgramFolder(), station_.StationPrompter(), this);
    station_.Timer3().setObjectName(QStringLiteral("Timer3"));
    station_.JoystickTimer = [this](bool on) {
        if (ptz_) ptz_->StartJoystickTimer(on);
    };
    // A disk pass names the file it copies on the status line.
    station_.DiskStatus = [this](const std::string& text) {
        if (StatusLabel_) StatusLabel_->setText(QString::fromStdString(text));
    };
    station_.SetMultiCamSide(this);
    ConnectCommandWindows();
    station_.BindRecordingsBrowser = [this](vdl::rec::tdiskthumbmanager& b) { BuildRecordingsTab(b); };
    station_.SetRecordingsBoxes = [this](bool thumbnails_off, bool newest_first) {
        if (recordings_tab_) recordings_tab_->SetBoxes(thumbnails_off, newest_first);
    };
    // Answers with both boxes off until the recordings tab has been built.
    station_.RecordingsBoxes = [this] {
        return recordings_tab_ ? std::pair(recordings_tab_->ThumbnailsOff(), recordings_tab_->NewestFirst())
                               : std::pair(false, false);
    };
    // Runs last, so that whatever the station calls back during its creation finds the widgets and
    // hooks above in place.
    station_.FormCreate();
}

// Windows that were never opened are null here, which reset and delete both accept. The manager
// may also be gone already, freed by the close, hence the test.
Tsupamain::~Tsupamain() {
    // The station, freed after this window's members, still reports camera states while its
    // cameras stop: the display windows go first and are seen gone.
    display_windows_.reset();
    // The quick bar is a window of its own; it goes with the main window, unsaved.
    delete quickbar_.data();
    // The manager outlives this window's members: nothing it does while it goes reaches here.
    if (auto* manager = station_.WebcamManager()) manager->SetView(nullptr);
}

// Makes an action whose command runs inside the station's RunCommand. The object name is what
// other code finds it by, as BuildAlarmCommands does with "Edit1". A null menu gives an action
// that belongs to the window but stands in no menu. The lambda holds its own copy of the command,
// so callers may pass temporaries.
QAction* Tsupamain::AddCommand(QMenu* menu, const char* name, const QString& text,
                               const std::function<void()>& command) {
    auto* action = new QAction(text, this);
    action->setObjectName(QString::fromLatin1(name));
    connect(action, &QAction::triggered, this, [this, command] { station_.RunCommand(command); });
    if (menu) menu->addAction(action);
    return action;
}

void Tsupamain::BuildMenus() {
    // The lambdas below capture the object behind this reference, which the station hands out, and
    // not the local name; they stay valid after the method returns as long as that object lives.
    CameraCommands& c = station_.Commands();
    QMenu* file = menuBar()->addMenu(QStringLiteral("&Tiedosto"));
    file->setObjectName(QStringLiteral("File1"));
    AddCommand(file, "Exit1", QStringLiteral("&Poistu"), [this] { close(); });

    QMenu* cams = menuBar()->addMenu(QStringLiteral("&Kamerat"));
    AddCommand(cams, "Startallwebcams1", QStringLiteral("Käynnistä &kaikki kamerat"), [&c] {
        c.ToolButton8Click();
    })->setShortcut(Qt::Key_F3);
    AddCommand(cams, "Stopallwebcams1", QStringLiteral("Pysäytä kaikki kamerat"), [&c] {
        c.ToolButton9Click();
    })->setShortcut(Qt::Key_F4);
    AddCommand(cams, "Startselectedwebcams1", QStringLiteral("Käynnistä valitut kamerat"),
               [&c] { c.Startselectedwebcams1Click(); });
    AddCommand(cams, "Stopselectedwebcams1", QStringLiteral("Pysäytä valitut kamerat"),
               [&c] { c.Stopselectedwebcams1Click(); });
    cams->addSeparator();
    AddCommand(cams, "Enablecurrentwebcam1", QStringLiteral("&Hyväksy nykyinen kamera"),
               [&c] { c.ToolButton20Click(); });
    AddCommand(cams, "Disablecurrentwebcam1", QStringLiteral("Passivoi nykyinen kamera"),
               [&c] { c.ToolButton19Click(); });
    AddCommand(cams, "Enableallwebcams1", QStringLiteral("Hyväksy kaikki kamerat"),
               [&c] { c.Enableallwebcams1Click(); });
    AddCommand(cams, "Disableallwebcams1", QStringLiteral("Disabloi kaikki kamerat"),
               [&c] { c.Disableallwebcams1Click(); });
    AddCommand(cams, "Enableselectedwebcams1", QStringLiteral("Hyväksy valitut kamerat"),
               [&c] { c.Enableselectedwebcams1Click(); });
    AddCommand(cams, "Disableselectedwebcams1", QStringLiteral("Passivoi valitut kamerat"),
               [&c] { c.Disableselectedwebcams1Click(); });
    cams->addSeparator();
    AddCommand(cams, "BlankCurrentCamera1", QStringLiteral("Pimennä nykyinen kamera"),
               [&c] { c.BlankCurrentCamera1Click(); });
    AddCommand(cams, "UnblankCurentCamera1", QStringLiteral("Palauta nykyinen kamera"),
               [&c] { c.UnblankCurentCamera1Click(); });
    cams->addSeparator();
    AddCommand(cams, "Browsetocurrentwebcampicture1",
               QStringLiteral("Avaa kameran kotisivu selaimeen"), [&c] { c.Button22Click(); });
    AddCommand(cams, "Browsetocurrentwebcamsite1",
               QStringLiteral("Avaa kameran adminsivu selaimeen"), [&c] { c.ToolButton22Click(); });

    QMenu* view = menuBar()->addMenu(QStringLiteral("&Näytä"));
    OverallFramesPerSecOFPS1_ =
        AddCommand(view, "OverallFramesPerSecOFPS1",
                   QStringLiteral("Yleinen ruudunpäivitysnopeus (OFPS)"),
                   [this] { station_.OverallFramesPerSecOFPS1Click(); });
    OverallFramesPerSecOFPS1_->setCheckable(true);
    LogOffAdministrator1_ =
        AddCommand(view, "LogOffAdministrator1", QStringLiteral("Kirjaudu ulos"),
                   [this] { station_.Gates().LogOffAdministrator1Click(); });
    // Hidden until the station calls ShowLogOffControls, which shows it together with its tool bar
    // twin.
    LogOffAdministrator1_->setVisible(false);

    QMenu* settings = menuBar()->addMenu(QStringLiteral("&Asetukset"));
    AddCommand(settings, "MotionDetectionSettings1",
               QStringLiteral("Liiketunnistuksen asetukset..."), [this] {
                   // The motion command is made in ManagerCreated; a click before that does
                   // nothing.
                   if (motion_command_) motion_command_->MotionDetectionSettings1Click();
               });
    AddCommand(settings, "FTPSettings1", QStringLiteral("FTP -asetukset..."),
               [this] { editors_->Commands().FTPSettings1Click(); });
    BuildPreferenceCommands(settings);
    // The camera menu gets its editor items here, after its first part was finished above; items
    // appear in the order of the calls.
    cams->addSeparator();
    AddCommand(cams, "EditMotionDetectionMask1",
               QStringLiteral("Muokkaa liiketunnistusmaskia nykyiselle kameralle..."),
               [this] { editors_->Commands().EditMotionDetectionMask1Click(); });
    AddCommand(cams, "EditTripwires1",
               QStringLiteral("Muokkaa ansalankoja nykyiselle kameralle..."),
               [this] { editors_->Commands().EditTripwires1Click(); });
    AddCommand(cams, "AnalyzeTripsforCurrentCamera1",
               QStringLiteral("Analysoi valittujen kameroiden ansoja"),
               [this] { trip_analysis_->Command().AnalyzeTripsforCurrentCamera1Click(); });
    // The schedule editors, behind the administrator gate.
    AddCommand(settings, "Schedules1", QStringLiteral("Muokkaa aikatauluja..."),
               [this] { Schedules1Click(); });
    AddCommand(settings, "EditPatrolSchedules1", QStringLiteral("Muokkaa vartioaikatauluja..."),
               [this] { EditPatrolSchedules1Click(); });
    AddCommand(settings, "EditAlarmSchedules1", QStringLiteral("Muokkaa hälytysaikatauluja..."),
               [this] { EditAlarmSchedules1Click(); });

    QMenu* recordings = menuBar()->addMenu(QStringLiteral("&Tallenteet"));
    recordings->setObjectName(QStringLiteral("Recordings1"));
    AddCommand(recordings, "PlayMJPEG1", QStringLiteral("Esitä tallenne..."),
               [this] { PlayMJPEG1Click(); });
    AddRecordingsCommands(recordings);
}

void Tsupamain::BuildToolBars() {
    CameraCommands& c = station_.Commands();
    // The tool bar counterpart of AddCommand: same RunCommand path, same use of the object name.
    // It also stores the action that addWidget returns as a property, for callers that must show
    // or hide the button later.
    const auto button = [this](QToolBar* bar, const char* name, const QString& text,
                               const std::function<void()>& command) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(text);
        connect(b, &QToolButton::clicked, this, [this, command] { station_.RunCommand(command); });
        // A widget on a tool bar is shown and hidden through its action.
        b->setProperty("toolBarAction", QVariant::fromValue(bar->addWidget(b)));
        return b;
    };
    ToolBar1_ = addToolBar(QStringLiteral("ToolBar1"));
    ToolBar1_->setObjectName(QStringLiteral("ToolBar1"));
    button(ToolBar1_, "ToolButton8", QStringLiteral("Käynnistä kaikki"),
           [&c] { c.ToolButton8Click(); });
    ToolButton9_ = button(ToolBar1_, "ToolButton9", QStringLiteral("Pysäytä kaikki"),
                          [&c] { c.ToolButton9Click(); });
    button(ToolBar1_, "ToolButton6", QStringLiteral("Selaa kameran kotisivulle"),
           [&c] { c.Button22Click(); });
    button(ToolBar1_, "ToolButton22", QStringLiteral("Avaa kameran asetussivu"),
           [&c] { c.ToolButton22Click(); });
    ToolButton11_ = button(ToolBar1_, "ToolButton11", QStringLiteral("Kirjaudu ulos"),
                           [this] { station_.Gates().LogOffAdministrator1Click(); });
    ToolButton11_->property("toolBarAction").value<QAction*>()->setVisible(false);

    // The scheduler switch: down while the schedules run.
    ToolButton1_ = new QToolButton(ToolBar1_);
    ToolButton1_->setObjectName(QStringLiteral("ToolButton1"));
    ToolButton1_->setCheckable(true);
    ToolButton1_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Qt has already flipped the checkable button when clicked arrives, so down is the state the
    // user asks for and is passed on as such.
    connect(ToolButton1_, &QToolButton::clicked, this, [this](bool down) {
        station_.RunCommand([this, down] { station_.Scheduler().ToolButton1Click(down); });
    });
    ToolBar1_->addWidget(ToolButton1_);
    // The scheduler reports its state back through this hook. Until its first report the button is
    // drawn as off by the line below.
    station_.Scheduler().ShowButton = [this](bool on) { ShowSchedulerButton(on); };
    ShowSchedulerButton(false);

    BuildQuickBarButton();

    // Stays empty here; ManagerCreated hands this bar to PtzControls.
    ToolBar2_ = addToolBar(QStringLiteral("ToolBar2"));
    ToolBar2_->setObjectName(QStringLiteral("ToolBar2"));
}

void Tsupamain::BuildAlarmCommands() {
    AlarmCommands& a = station_.Alarms();
    // Makes a pair of menu items of which one at most is checked. The first of the returned pair
    // is the "on" item, and the std::tie calls below rely on that order.
    const auto radio = [this](QMenu* menu, const char* on_name, const char* off_name,
                              const std::function<void()>& on, const std::function<void()>& off) {
        auto* group = new QActionGroup(this);
        group->setExclusive(true);
        QAction* yes = AddCommand(menu, on_name, QStringLiteral("Hyväksytty"), on);
        QAction* no = AddCommand(menu, off_name, QStringLiteral("Passivoitu"), off);
        for (QAction* item : {yes, no}) {
            item->setCheckable(true);
            group->addAction(item);
        }
        return std::pair{yes, no};
    };
    QMenu* alarms = menuBar()->addMenu(QStringLiteral("&Hälytykset"));
    alarms->setObjectName(QStringLiteral("Alarms1"));
    AddCommand(alarms, "EnableAlarms1", QStringLiteral("Hyväksy hälytykset"),
               [&a] { a.EnableAlarms1Click(); });
    AddCommand(alarms, "DisableAlarms1", QStringLiteral("Passivoi hälytykset"),
               [&a] { a.DisableAlarms1Click(); });
    alarms->addSeparator();
    QMenu* local = alarms->addMenu(QStringLiteral("Paikalliset hälytykset"));
    local->setObjectName(QStringLiteral("LocalAlarms1"));
    std::tie(Enable1_, Disable1_) = radio(
        local, "Enable1", "Disable1", [&a] { a.Enable1Click(); }, [&a] { a.Disable1Click(); });
    QMenu* remote = alarms->addMenu(QStringLiteral("Etähälytykset"));
    remote->setObjectName(QStringLiteral("RemoteAlarms1"));
    std::tie(Enabled1_, Disabled1_) = radio(
        remote, "Enabled1", "Disabled1", [&a] { a.Enabled1Click(); }, [&a] { a.Disabled1Click(); });
    alarms->addSeparator();
    AddCommand(alarms, "ShowAlarmLog1", QStringLiteral("Näytä hälytysloki"),
               [this] { ShowAlarmLog1Click(); });
    AddCommand(alarms, "DeleteAlarmLog1", QStringLiteral("Poista hälytysloki"),
               [&a] { a.DeleteAlarmLog1Click(); });
    alarms->addSeparator();
    AddCommand(alarms, "GenerateTestAlarmforCurrentCamera1",
               QStringLiteral("Tee testihälytys nykyiselle kameralle"),
               [&a] { a.GenerateTestAlarmforCurrentCamera1Click(); });
    alarms->addSeparator();
    // One action serves both menus, so its text, state and handler are shared and need no second
    // setup.
    QAction* camera_alarms = AddCommand(
        alarms, "EditAlarmsforCurrentCamera1", QStringLiteral("Muokkaa nykyisen kameran hälytyksiä..."),
        [this] { editors_->Commands().EditAlarmsforCurrentCamera1Click(); });
    // Also in the thumbnail menu, after the camera's own editor.
    const QList<QAction*> popup_items = thumbpopup_->actions();
    // Looks for the item that follows "Edit1", because insertAction puts the new one before the
    // action it is given. With Edit1, A, B it finds A, giving Edit1, new, A, B. If Edit1 is last
    // or absent the pointer stays null, and insertAction then appends at the end.
    QAction* after_edit = nullptr;
    for (qsizetype i = 0; i + 1 < popup_items.size(); ++i)
        if (popup_items[i]->objectName() == QStringLiteral("Edit1")) after_edit = popup_items[i + 1];
    thumbpopup_->insertAction(after_edit, camera_alarms);
    AddCommand(alarms, "EditGlobalAlarmSettings1",
               QStringLiteral("Muokkaa yleisiä hälytysasetuksia..."),
               [this] { editors_->Commands().EditGlobalAlarmSettings1Click(); });

    // The master switch: a click moves the button, the arrow opens the alarm menu.
    alarmbtn_ = new QToolButton(ToolBar1_);
    alarmbtn_->setObjectName(QStringLiteral("alarmbtn"));
    alarmbtn_->setCheckable(true);
    alarmbtn_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    alarmbtn_->setPopupMode(QToolButton::MenuButtonPopup);
    auto* popup = new QMenu(alarmbtn_);
    popup->setObjectName(QStringLiteral("alarmpopup"));
    // The arrow menu shares the actions of the alarm menu as they stand at this point, so check
    // marks agree in both. An item added to the alarm menu later would not show up here, so this
    // must follow the last AddCommand on it.
    popup->addActions(alarms->actions());
    alarmbtn_->setMenu(popup);
    // Only the button part sends this; the arrow opens the popup without a click.
    connect(alarmbtn_, &QToolButton::clicked, this, [this](bool down) {
        station_.RunCommand([this, down] { station_.Alarms().alarmbtnClick(down); });
    });
    ToolBar1_->addWidget(alarmbtn_);

    // The hook covers later changes, and the direct call after it shows the state the switches
    // have now.
    a.ShowSwitches = [this](const AlarmSwitchState& state) { ShowAlarmSwitches(state); };
    ShowAlarmSwitches(a.Switches());
}

// The result of the password check is not tested, so a refusal stops the method only by throwing,
// which RunCommand at the menu action takes in. The dialog is made once and kept; FormShow runs
// before each modal run so that a reused window is prepared afresh.
void Tsupamain::Schedules1Click() {
    station_.Gates().CheckAdminPassword();
    if (!schedule_edit_)
        schedule_edit_ = new Tschedule_edit(station_.ProgramFolder(), station_.StationPrompter(), this);
    schedule_edit_->FormShow();
    RunModal(*schedule_edit_);
}

// Works as Schedules1Click does: password first, then the dialog made on demand, FormShow and the
// modal run.
void Tsupamain::EditPatrolSchedules1Click() {
    station_.Gates().CheckAdminPassword();
    if (!patrol_schedule_edit_)
        patrol_schedule_edit_ =
            new Tpatrol_schedule_edit(station_.ProgramFolder(), station_.StationPrompter(), this);
    patrol_schedule_edit_->FormShow();
    RunModal(*patrol_schedule_edit_);
}

// The alarm schedule object exists from the constructor on, so only the gate stands before its
// editor.
void Tsupamain::EditAlarmSchedules1Click() {
    station_.Gates().CheckAdminPassword();
    alarm_schedule_->EditAlarmSchedule();
}

// Shows the state without changing it: setChecked sends no clicked signal, so the scheduler is not
// called again from here. Caption, tool tip and image index always change together with the
// checked state.
void Tsupamain::ShowSchedulerButton(bool on) {
    ToolButton1_->setChecked(on);
    const QString caption = QString::fromUtf8(on ? kSchedulerOnCaption : kSchedulerOffCaption);
    ToolButton1_->setText(caption);
    ToolButton1_->setToolTip(caption);
    ToolButton1_->setProperty("imageIndex", on ? kSchedulerOnImage : kSchedulerOffImage);
}

// Draws the three switches from one state record. Each menu pair gets opposite values, so with
// local_on true Enable1_ is checked and Disable1_ cleared. The actions run their commands on
// triggered, which setChecked does not send, so no command starts from here.
void Tsupamain::ShowAlarmSwitches(const AlarmSwitchState& state) {
    alarmbtn_->setChecked(state.alarms_on);
    const QString caption =
        QString::fromUtf8(state.alarms_on ? kAlarmsOnCaption : kAlarmsOffCaption);
    alarmbtn_->setText(caption);
    alarmbtn_->setToolTip(caption);
    alarmbtn_->setProperty("imageIndex", state.alarms_on ? kAlarmsOnImage : kAlarmsOffImage);
    Enable1_->setChecked(state.local_on);
    Disable1_->setChecked(!state.local_on);
    Enabled1_->setChecked(state.remote_on);
    Disabled1_->setChecked(!state.remote_on);
}

void Tsupamain::BuildCentre() {
    // The main area on the left takes the width the window gains; the thumbnail panel stands at
    // the right edge.
    auto* splitter = new QSplitter(this);
    // The picture tab must remain the first page, because ManagerCreated puts the live view into
    // widget(0).
    PageControl2_ = new QTabWidget(splitter);
    PageControl2_->setObjectName(QStringLiteral("PageControl2"));
    ThumbnailPanel_ = new QWidget(splitter);
    ThumbnailPanel_->setObjectName(QStringLiteral("ThumbnailPanel"));
    ThumbnailPanel_->setMinimumWidth(120);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    auto* picture = new QWidget;
    picture->setObjectName(QStringLiteral("TabSheet11"));
    PageControl2_->addTab(picture, QStringLiteral("Kuva"));
    TabSheet1_ = new QWidget;
    TabSheet1_->setObjectName(QStringLiteral("TabSheet1"));
    PageControl2_->addTab(TabSheet1_, QStringLiteral("Monikam."));
    shown_page_ = picture;
    // Connected only after both pages are in, since adding the first page to an empty QTabWidget
    // already sends currentChanged. shown_page_ is set by hand for the same reason.
    connect(PageControl2_, &QTabWidget::currentChanged, this,
            [this](int index) { PageControl2Change(index); });
    setCentralWidget(splitter);

    Label27_ = new QLabel(this);
    Label27_->setObjectName(QStringLiteral("Label27"));
    StatusLabel_ = new QLabel(this);
    StatusLabel_->setObjectName(QStringLiteral("StatusLabel"));
    ofpslabel_ = new QLabel(this);
    ofpslabel_->setObjectName(QStringLiteral("ofpslabel"));
    // The stretch factor gives this label the free width; the permanent label keeps to the right
    // end and is not covered by temporary status messages.
    statusBar()->addWidget(Label27_, 1);
    statusBar()->addWidget(StatusLabel_);
    statusBar()->addPermanentWidget(ofpslabel_);

    waitform_ = new Twaitform(this);
    waitform_->hide();
}

// Closes from the program's side, without the station's close question. close() delivers the close
// event before it returns, so the flag needs to hold only for this call; closeEvent also reads it
// to tell the station that no operator asked.
void Tsupamain::RequestClose() {
    close_without_password_ = true;
    close();
    close_without_password_ = false;
}

// Qt sends a show event each time the window is shown, so both the handle and the station's
// FormShow are renewed then. The handle is stored first, so FormShow can already use it.
void Tsupamain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The maker library's logon is handed the main window (its X11 id) once there is one.
    station_.Context().MainWindowHandle = static_cast<std::uintptr_t>(winId());
    station_.FormShow();
}

// Runs the program's own event loop and marks it as running, which makes closeEvent put off the
// freeing. After the loop the camera list is given whatever manager the station still has, so it
// keeps no pointer to a freed one.
int Tsupamain::RunMessageLoop() {
    loop_running_ = true;
    const int rc = QApplication::exec();
    loop_running_ = false;
    // Every handler has returned: what the close left to free goes now.
    station_.FinishClose();
    cameralist_->SetManager(station_.WebcamManager());
    return rc;
}

void Tsupamain::closeEvent(QCloseEvent* event) {
    // The close serves events while it stops the cameras: a second close meanwhile (a signal,
    // a click) leaves it to the one in hand.
    if (in_close_) {
        event->ignore();
        return;
    }
    // The question is left out when a close has already started or came through RequestClose. If
    // the station answers no, the event is ignored and the window stays open with nothing stopped
    // yet.
    if (!station_.Context().CloseStarted && !close_without_password_ &&
        !station_.FormCloseQuery()) {
        event->ignore();
        return;
    }
    // Set only after the question has been answered yes, so a refused close can be tried again.
    in_close_ = true;
    // An open player (its loop, reader program and slaves) ends before anything is freed; so
    // does an AVI export of the recordings tab, after the frame in hand.
    if (player_) player_->EndPlayer();
    if (mjpeg_avi_) mjpeg_avi_->Cancel();
    // Must come before FormClose, so that the station knows who asked when its close begins.
    station_.SetCloseByOperator(!close_without_password_);
    // Inside the program's loop the close may have come from a nested one whose handler still
    // runs on the cameras: the freeing waits until RunMessageLoop's loop has returned.
    station_.FormClose(loop_running_ ? Station::FreeTime::AfterLoops : Station::FreeTime::Now);
    // FormClose with FreeTime::Now may have freed the manager, so the list takes the station's
    // present pointer, which can be null.
    cameralist_->SetManager(station_.WebcamManager());
    event->accept();
    in_close_ = false;
    // The program does not end when its last window hides (the tray): its close ends it. The
    // close may come from inside a nested loop (the player's, a dialog's, a progress step's)
    // and a window may refuse the close that quit() asks of it; neither keeps the program
    // running: every loop is told to end, the nested ones as their handlers return and the
    // program's own once they have, and a loop opened from now on returns at once.
    QCoreApplication::quit();
    if (loop_running_) QCoreApplication::exit(0);
}

// ---- StationView ---------------------------------------------------------------------------

void Tsupamain::SetHourglass(bool on) {
    // Qt keeps override cursors on a stack. Switching on pushes one, while switching off empties
    // the stack: after three calls with true, a single false brings the normal cursor back.
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

void Tsupamain::ShowWaitWindow(bool on) {
    if (on)
        waitform_->ShowPainted();
    else
        waitform_->hide();
}

// Lets long work on the main thread keep the program responsive: first the calls waiting for the
// main thread, then Qt's events. Any handler can run inside this call, a close included, so
// callers must expect state to change across it.
void Tsupamain::PumpMessages() {
    vdl::platform::MainThread::ServePending();
    QCoreApplication::processEvents();
}

// Without a manager the old text stays. With five cameras of which two run, the line reads
// "Kameroita 5, käynnissä 2"; the status panel and the tray icon follow in the same call.
void Tsupamain::RefreshStatus() {
    const auto* m = station_.WebcamManager();
    if (!m) return;
    StatusLabel_->setText(
        QStringLiteral("Kameroita %1, käynnissä %2").arg(m->Count()).arg(m->RunningCount()));
    if (DrawGrid11_) DrawGrid11_->UpdateStatusPanel();
    UpdateTrayIcon();
}

// Marks the grids for redrawing; each part is tested because it may not have been made yet.
void Tsupamain::RefreshGrids() {
    if (DrawGrid11_) DrawGrid11_->viewport()->update();
    if (multicam_page_) multicam_page_->Grid().InvalidateAll();
    if (display_windows_) display_windows_->InvalidateAll();
}

void Tsupamain::ClearLiveView() {
    if (live_view_) live_view_->ClearPicture();
}

void Tsupamain::StartResizeTimer() {
    if (resizetimer_) resizetimer_->Start();
}

// Keeps the menu item and the tool button in step. The button is reached through the action that
// BuildToolBars stored as its property.
void Tsupamain::ShowLogOffControls(bool visible) {
    LogOffAdministrator1_->setVisible(visible);
    ToolButton11_->property("toolBarAction").value<QAction*>()->setVisible(visible);
}

// Busy changes only the button's image; the end of it also clears all wait cursors. repaint draws
// at once, where update would wait for the event loop, which may be held up by the work in hand.
void Tsupamain::ShowCameraBusy(bool busy) {
    ToolButton9_->setProperty("imageIndex", busy ? 0 : 1);
    if (!busy) SetHourglass(false);
    ToolButton9_->repaint();
}

// Selects in the grid first, then brings the forms that depend on the camera and the quick bar, if
// open, to the same number.
void Tsupamain::SelectCamera(int number) {
    if (!DrawGrid11_) return;
    DrawGrid11_->SelectCamera(number);
    DrawGrid11_->UpdateCameraForms(number);
    if (quickbar_) quickbar_->UpdateCamera(number);
}

// The order is rebuilt before the rows are sized, so the sizing sees the new list. Without a grid
// only the status is refreshed.
void Tsupamain::CameraListLoaded(int) {
    if (DrawGrid11_) {
        DrawGrid11_->RebuildCameraOrder();
        DrawGrid11_->SizeThumbnailRows();
    }
    RefreshStatus();
}

// Starts the desktop's opener on a worker thread, and detached, so neither the window nor the
// program's end waits for the browser. The address is passed as a single argument, not as a
// command line.
void Tsupamain::OpenAddress(const std::string& url) {
    station_.Threads().RunInThread(url, [](const std::string& address) {
        QProcess::startDetached(QStringLiteral("xdg-open"), {QString::fromStdString(address)});
    });
}

void Tsupamain::Minimise() {
    showMinimized();
}

void Tsupamain::SetOfpsText(const std::string& text) {
    ofpslabel_->setText(QString::fromStdString(text));
}

void Tsupamain::SetOfpsChecked(bool checked) {
    OverallFramesPerSecOFPS1_->setChecked(checked);
}

void Tsupamain::ApplyPlacement(const WindowPlacement& p) {
    // A first start has no stored size yet.
    if (p.width > 0 && p.height > 0)
        resize(p.width, p.height);
    else
        resize(1024, 700);
    // The state comes after the size, so the window has a normal size to return to. Code 1 is
    // minimised and 2 maximised, as CurrentPlacement writes them; other values leave the state
    // alone.
    if (p.state == 1) setWindowState(windowState() | Qt::WindowMinimized);
    if (p.state == 2) setWindowState(windowState() | Qt::WindowMaximized);
    if (p.thumbnail_panel_width > 0)
        ThumbnailPanel_->resize(p.thumbnail_panel_width, ThumbnailPanel_->height());
}

// The counterpart of ApplyPlacement, with the same state codes. Minimised is tested first and so
// wins if both hold. Width and height are the present ones, which for a maximised window means the
// maximised size.
WindowPlacement Tsupamain::CurrentPlacement() const {
    WindowPlacement p;
    p.state = isMinimized() ? 1 : isMaximized() ? 2 : 0;
    p.width = width();
    p.height = height();
    p.thumbnail_panel_width = ThumbnailPanel_->width();
    return p;
}

void Tsupamain::ShowCameraFolder(const std::string& text) {
    Label27_->setText(QString::fromStdString(text));
}

void Tsupamain::SetCaption(const std::string& caption) {
    setWindowTitle(QString::fromStdString(caption));
}

// The size is remembered even when there is no grid yet; ManagerCreated applies it once the grid
// exists.
void Tsupamain::SetThumbnailCellSize(int width, int height) {
    cell_size_ = {width, height};
    if (DrawGrid11_) {
        DrawGrid11_->SetDefaultColWidth(width);
        DrawGrid11_->SetDefaultRowHeight(height);
    }
}

int Tsupamain::MeasureColourDepth() const {
    const QScreen* s = screen();
    // Throws instead of returning a depth of zero, so the caller never works with a made-up value.
    if (!s) throw std::runtime_error("no screen");
    return s->depth();
}

// Frames that come before ManagerCreated has made the router are dropped.
void Tsupamain::FrameArrived(const vdl::engine::CameraFrame& frame) {
    if (router_) router_->FrameArrived(frame);
}

// Builds everything that needs the webcam manager, in order of dependence: the live view, then the
// grid that is linked to it, then the router and resize timer that take both, and last the motion
// and PTZ parts that use the live view and the grid.
void Tsupamain::ManagerCreated(vdl::engine::twebcammanager& manager) {
    if (mjpeg_avi_) mjpeg_avi_->SetManager(&manager);
    manager.SetView(this);
    cameralist_->SetManager(&manager);
    auto& context = station_.Context();
    // Turns the throwing password check into a yes or no: GuardCommand gives an error when the
    // check throws, so no error means true. The live view, the grid and the PTZ controls share
    // this gate.
    const auto gate = [this] {
        return !vdl::platform::GuardCommand([this] { station_.Gates().CheckOperatorPassword(); });
    };
    live_view_ = new LiveView(context, manager, PageControl2_->widget(0));
    live_view_->SetOperatorGate(gate);
    live_view_->EnhanceSettings = [this](QToolButton& button) {
        vdl::engine::tmaincontext& c = station_.Context();
        // The values stay in the context and the window works on them through these functions, so
        // there is no copy to bring up to date. Each opening attaches them again before the window
        // is shown.
        imageproc_->AttachValues({[&c] { return static_cast<int>(c.EnhanceClip.load()); },
                                  [&c] { return static_cast<int>(c.EnhanceBlend.load()); },
                                  [&c](int clip, int depth) {
                                      c.EnhanceClip = clip;
                                      c.EnhanceBlend = depth;
                                  }});
        // Redraws the picture on each change, so the effect shows without waiting for another
        // frame.
        imageproc_->OnValuesChanged = [this] { live_view_->Redisplay(); };
        imageproc_->ShowBeside(button);
    };
    auto* page = new QVBoxLayout(PageControl2_->widget(0));
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(live_view_);

    auto* side = new QVBoxLayout(ThumbnailPanel_);
    side->setContentsMargins(0, 0, 0, 0);
    Panel9_ = new StatusPanel(ThumbnailPanel_);
    DrawGrid11_ = new CameraGrid(context, manager, ThumbnailPanel_);
    DrawGrid11_->setObjectName(QStringLiteral("DrawGrid11"));
    DrawGrid11_->SetOperatorGate(gate);
    DrawGrid11_->SetLiveView(live_view_);
    DrawGrid11_->SetStatusPanel(Panel9_);
    // Throwing inside RunCommand sends the text the same way as any failed command. The lambda
    // takes its own copy of the message.
    DrawGrid11_->ShowMessage = [this](const std::string& m) {
        station_.RunCommand([m] { throw vdl::platform::VdlError(m); });
    };
    DrawGrid11_->StartResizeTimer = [this] { StartResizeTimer(); };
    WireGridCommands();
    side->addWidget(Panel9_);
    // The stretch of 1 gives the grid all the height the status panel leaves.
    side->addWidget(DrawGrid11_, 1);
    // The column is never narrower than the status panel, whose buttons would lose their
    // captions.
    ThumbnailPanel_->setMinimumWidth(
        std::max(ThumbnailPanel_->minimumWidth(), Panel9_->minimumSizeHint().width()));
    // Applies the size that SetThumbnailCellSize may have stored before there was a grid.
    SetThumbnailCellSize(cell_size_.first, cell_size_.second);

    CameraCommands& c = station_.Commands();
    // Pairs each mode button of the status panel with its command; -1 stands for the stop button.
    const std::pair<int, std::function<void()>> modes[] = {
        {kModeMonitor, [&c] { c.monbtnClick(kModeMonitor); }},
        {kModeMotion, [&c] { c.monbtnClick(kModeMotion); }},
        {kModeNoMotion, [&c] { c.monbtnClick(kModeNoMotion); }},
        {kModeRecordAll, [&c] { c.monbtnClick(kModeRecordAll); }},
        {-1, [&c] { c.stopbtnClick(); }},
    };
    for (const auto& mode : modes) {
        const std::function<void()>& command = mode.second;
        // The command is captured by value on purpose: the table is local and gone when the button
        // is clicked.
        connect(&Panel9_->ModeButton(mode.first), &QToolButton::clicked, this,
                [this, command] { station_.RunCommand(command); });
    }

    router_ = std::make_unique<LiveFrameRouter>(context, manager);
    router_->SetLiveView(live_view_);
    router_->SetCameraGrid(DrawGrid11_);
    resizetimer_ = std::make_unique<ResizeTimer>(live_view_, DrawGrid11_);
    resizetimer_->ThumbnailPanelWidth = [this] { return ThumbnailPanel_->width(); };
    BuildMultiCamPage(manager);
    ConnectFrameWindows();
    // The recordings browser is asked for at each call, since it may not exist when the first
    // recording is noted.
    router_->NoteNewRecording = [this] {
        if (auto* browser = station_.DiskThumbManager()) browser->NoteNewRecording();
    };
    // Indexes count from 1. The index from before the folder change is tested against the new
    // folder: with 3 recordings, an old index of 0 or 5 selects the first, while 2 leaves the
    // selection as OpenFolder set it.
    DrawGrid11_->OpenRecordFolder = [this](const std::string& folder) {
        auto* browser = station_.DiskThumbManager();
        if (!browser) return;
        const int old_index = browser->CurrentIndex();
        browser->OpenFolder(folder);
        if (old_index < 1 || old_index > browser->Count()) browser->SelectIndex(1);
    };

    editors_->Commands().SetManager(&manager);
    trip_analysis_->Command().SetManager(&manager);
    motion_cameras_ = std::make_unique<ManagerMotionCameras>(manager);
    // Made after motion_cameras_, which it works on. The registry root is given as a function and
    // so is read when needed, not fixed at this moment.
    motion_settings_ = std::make_unique<vdl::alarms::Tmotionsettings>(
        *motion_cameras_, [&context] { return context.RegistryRoot; });
    delete motion_window_;
    motion_window_ = new MotionSettingsWindow(*motion_settings_, this);
    motion_window_->ShowMessage = [this](const std::string& m) {
        station_.RunCommand([m] { throw vdl::platform::VdlError(m); });
    };
    motion_command_ = std::make_unique<MotionSettingsCommand>(
        context, station_.Gates(),
        [this](int camera, bool basic) { return motion_window_->Edit(camera, basic); },
        [this](int mark) {
            // Both marks of the gauge get the same value, and update draws it.
            live_view_->Gauge().SetMarks(mark, mark);
            live_view_->Gauge().update();
        });
    connect(&live_view_->Gauge(), &LedGauge::clicked, this,
            [this] { station_.RunCommand([this] { MMLEDGauge5Click(); }); });

    PtzControls::Hooks ptz_hooks;
    ptz_hooks.operator_gate = gate;
    ptz_hooks.show_message = [this](const std::string& m) {
        station_.RunCommand([m] { throw vdl::platform::VdlError(m); });
    };
    ptz_hooks.open_url = [this](const std::string& url) { OpenAddress(url); };
    // Here off takes back only one cursor, unlike SetHourglass, so each on must be matched by one
    // off.
    ptz_hooks.wait_cursor = [](bool on) {
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    ptz_ = std::make_unique<PtzControls>(context, manager, *ToolBar2_, *live_view_,
                                         std::move(ptz_hooks), this);
    // Set only once ptz_ exists, which is why it is used here without a test, unlike in the
    // constructor's joystick hook.
    DrawGrid11_->CameraFormsUpdated = [this] { ptz_->UpdateCameraForms(); };
    ptz_->SetPatrolButton(&Panel9_->PatrolButton());
}

// The manager counts cameras from 0 and the grids from 1, so index 0 redraws camera 1. The status
// line is refreshed too, because the number of running cameras may have changed.
void Tsupamain::CameraStateChanged(int index, int) {
    RefreshStatus();
    if (multicam_page_) multicam_page_->Grid().InvalidateCamera(index + 1);
    if (display_windows_) display_windows_->InvalidateCamera(index + 1);
}

}  // namespace vdl::ui
