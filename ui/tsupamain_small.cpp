// The main window's smaller companions: the tray icon and hiding into it, help, about, the
// version check, the mailing list, the error-log commands and the camera finder.
#include <QApplication>
#include <QEvent>
#include <QMenuBar>
#include <QTimer>
#include <filesystem>

#include "engine/contact/siteaddresses.h"
#include "platform/error.h"
#include "platform/guard.h"
#include "platform/home.h"
#include "ui/passwordgates.h"
#include "ui/tsupamain.h"
#include "ui/modalrun.h"

namespace vdl::ui {

namespace fs = std::filesystem;
using vdl::engine::MailingListKind;

void Tsupamain::BuildSmallCommands() {
    station_.CreateTrayIcon = [this] { CreateTray(); };
    alarm_window_.SetRestore([this] { RestoreMainWindow(); });

    QMenu* view = nullptr;
    for (QAction* a : menuBar()->actions())
        if (a->menu() && a->text() == QStringLiteral("&Näytä")) view = a->menu();
    if (view) BuildPanelCommands(view);
    if (view)
        AddCommand(view, "Sendtosystemtray1", QStringLiteral("Pienennä Järjestelmäpalkkiin"),
                   [this] { Sendtosystemtray1Click(); });

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Ohje"));
    help->setObjectName(QStringLiteral("Help1"));
    AddCommand(help, "Contents1", QStringLiteral("Avaa käyttäjän ohjekirja"),
               [this] { Contents1Click(); })
        ->setShortcut(Qt::Key_F1);
    AddCommand(help, "Checkfornewversion1", QStringLiteral("Tarkista onko uudempaa versiota..."),
               [this] { Checkfornewversion1Click(); })
        ->setVisible(station_.Version().Sites().VersionCheckOn());
    // Without a mailing list built in there are no mailing-list commands.
    if (station_.Version().Sites().MailingListOn()) {
        help->addSeparator();
        AddCommand(help, "JoinMailingList1", QStringLiteral("Liity postituslistaan..."),
                   [this] { JoinMailingList1Click(); });
        AddCommand(help, "Leavemailinglist1", QStringLiteral("Jätä postituslista..."),
                   [this] { Leavemailinglist1Click(); });
        AddCommand(help, "Sendusacomment1", QStringLiteral("Lähetä meille kommentti..."),
                   [this] { Sendusacomment1Click(); });
    }
    help->addSeparator();
    AddCommand(help, "About1", QStringLiteral("&Tietoa..."), [this] { About1Click(); });

    // The two error-log commands have no menu item to see, only their keys; actions of the
    // window itself keep their shortcuts working.
    Errorlogging1_ = AddCommand(nullptr, "Errorlogging1",
                                QStringLiteral("Virheiden kirjoittaminen lokiin"),
                                [this] { Errorlogging1Click(); });
    Errorlogging1_->setCheckable(true);
    // The error log is off at start until the operator turns it on.
    Errorlogging1_->setChecked(false);
    Errorlogging1_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    addAction(Errorlogging1_);
    QAction* view_log = AddCommand(nullptr, "Viewerrorlog1", QStringLiteral("Näytä virheloki"),
                                   [this] { Viewerrorlog1Click(); });
    view_log->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    addAction(view_log);
}

// ---- Tray ------------------------------------------------------------------------------------

void Tsupamain::CreateTray() {
    TrayIcon::Commands c;
    const auto gated = [this](std::function<void()> command) {
        return [this, command] {
            station_.RunCommand([this, command] {
                station_.Gates().CheckOperatorPassword();
                command();
            });
        };
    };
    c.restore = [this] {
        // A refused password, or anything failing on the way, leaves the windows hidden.
        if (vdl::platform::GuardCommand([this] {
                station_.Gates().CheckOperatorPassword();
                RestoreMainWindow();
            }))
            station_.StationPrompter().ShowMessage(kWrongPassword, MessageKind::Error);
    };
    c.start_all = gated([this] { station_.Commands().ToolButton8Click(); });
    c.stop_all = gated([this] { station_.Commands().ToolButton9Click(); });
    c.exit = gated([this] {
        // The gate has been passed: the close asks nothing more.
        close_without_password_ = true;
        close();
        close_without_password_ = false;
    });
    c.to_front = [this] {
        if (isVisible()) {
            raise();
            activateWindow();
        }
    };
    tray_ = TrayIcon::Create(station_.Context().DiskManSettings.TrayIcon(), std::move(c), this);
    UpdateTrayIcon();
}

void Tsupamain::UpdateTrayIcon() {
    if (!tray_ || !station_.Context().DiskManSettings.TrayIcon()) return;
    const auto* m = station_.WebcamManager();
    tray_->Update(m ? m->RunningCount() : 0);
}

void Tsupamain::MinimizeToTray() {
    if (!tray_ && !station_.Context().Extra1.QuickBarOpen()) return;
    setWindowState(windowState() & ~Qt::WindowMinimized);
    hide();
    if (ShowDisplayWindows) ShowDisplayWindows(false);
}

void Tsupamain::RestoreMainWindow() {
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    if (ShowDisplayWindows) ShowDisplayWindows(true);
}

void Tsupamain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !isMinimized()) return;
    // After the state change has settled: hiding from inside it confuses some window managers.
    QTimer::singleShot(0, this, [this] {
        if (isMinimized()) MinimizeToTray();
    });
}

// ---- Help, about, version, mailing list -------------------------------------------------------

void Tsupamain::Contents1Click() {
    station_.Gates().CheckOperatorPassword();
    // The program folder's own copy first, then the one installed with the program.
    fs::path manual = station_.ProgramFolder() / "userman.pdf";
    std::error_code ec;
    if (!fs::is_regular_file(manual, ec)) {
        const fs::path installed =
            vdl::platform::FindDataFile(station_.ExecutableFolder(), "userman.pdf");
        if (installed.empty())
            throw vdl::platform::VdlError(manual.string() + " - " + ": tiedostoa ei löytynyt");
        manual = installed;
    }
    // The viewer's own failure, also after it has shown the manual, is the viewer's to show; a
    // desktop with no PDF viewer at all would show nothing, so the operator is told where the
    // manual lies.
    if (!manual_open_) {
        manual_open_ = new DesktopOpen(this);
        manual_open_->setObjectName(QStringLiteral("ManualOpen"));
    }
    const std::string path = manual.string();
    manual_open_->Open(path, [this, path] {
        prompter_.ShowMessage("PDF-lukijaa ei löytynyt, joten käyttöohjetta ei voitu avata. "
                              "Käyttöohje on tiedostossa " + path + ".",
                              MessageKind::Information);
    });
}

void Tsupamain::About1Click() {
    if (!aboutbox_) {
        const std::string site = station_.Version().Sites().site;
        aboutbox_ = new TAboutBox(site, [this, site] { OpenAddress(site); }, this);
    }
    RunModal(*aboutbox_);
}

void Tsupamain::Checkfornewversion1Click() {
    station_.Gates().CheckOperatorPassword();
    if (!checknew_) {
        checknew_ = new Tchecknew(
            [this](std::function<void(const Tchecknew::Outcome&)> done) {
                station_.Version().CheckVersion(std::move(done));
            },
            [this] { OpenAddress(station_.Version().Sites().DownloadPage()); }, this);
    }
    checknew_->Run();
}

void Tsupamain::RunJoinMail(MailingListKind kind) {
    station_.Gates().CheckOperatorPassword();
    if (!joinmail_) joinmail_ = new Tjoinmail(station_.Version().Sites(), prompter_, this);
    joinmail_->Run(kind);
}

void Tsupamain::JoinMailingList1Click() {
    RunJoinMail(MailingListKind::kJoin);
}

void Tsupamain::Leavemailinglist1Click() {
    RunJoinMail(MailingListKind::kLeave);
}

void Tsupamain::Sendusacomment1Click() {
    RunJoinMail(MailingListKind::kComment);
}

// ---- Error log and the viewers -----------------------------------------------------------------

void Tsupamain::Errorlogging1Click() {
    const bool on = GatedToggle(*Errorlogging1_);
    station_.Context().ErrorLog.Enabled = on ? 1 : 0;
    station_.Context().ShiftState = 0;
}

void Tsupamain::Viewerrorlog1Click() {
    station_.Gates().CheckOperatorPassword();
    vdl::platform::GuardCommand(
        [this] { TextViewer().ShowFile(station_.Context().ErrorLog.FileName(), "Virheloki"); },
        [](const std::string&) {});
    station_.Context().ShiftState = 0;
}

void Tsupamain::ShowAlarmLog1Click() {
    station_.Gates().CheckOperatorPassword();
    TextViewer().ShowFile(station_.Context().AlarmLog.FileName(), "Hälytysloki");
}

Tshowtextfile& Tsupamain::TextViewer() {
    if (!showtextfile_) showtextfile_ = new Tshowtextfile(prompter_, this);
    return *showtextfile_;
}

Tselectwebcam& Tsupamain::WebcamFinder() {
    if (!selectwebcam_) selectwebcam_ = new Tselectwebcam(prompter_, this);
    return *selectwebcam_;
}

}  // namespace vdl::ui
