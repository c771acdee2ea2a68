// The camera finder, the mailing-list form (against aiosmtpd on loopback) and the main
// window's tray, error-log and help commands on the offscreen platform; the manual opened
// through the real xdg-open on a desktop of the test's own.
#include <gtest/gtest.h>

#include <QAction>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "testing/pythonpeer.h"
#include "testing/scriptedprompter.h"
#include "testing/sourcedir.h"
#include "testing/temphome.h"
#include "ui/desktopentry.h"
#include "ui/desktopopen.h"
#include "ui/dialogs/splashpicture.h"
#include "ui/dialogs/tjoinmail.h"
#include "ui/dialogs/tselectwebcam.h"
#include "ui/tests/smtpmails.h"
#include "ui/tests/fakealarmside.h"
#include "ui/tests/stationkit.h"
#include "ui/tests/uicamerafixture.h"
#include "ui/tsupamain.h"

namespace vdl::ui {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vdl::testing::ScriptedPrompter;

class WebcamFinderTest : public testing::CameraFixture {
  protected:
    void Describe(int n, const std::string& description, const std::string& snapshot) {
        auto s = *Camera(n).Settings();
        s.SetDescription(description);
        s.SetSnapshotPath(snapshot);
        Camera(n).ReplaceSettings(s);
    }
    QStringList Shown() {
        QStringList out;
        for (int i = 0; i < finder_.List().count(); ++i) out << finder_.List().item(i)->text();
        return out;
    }
    ScriptedPrompter prompter_;
    Tselectwebcam finder_{prompter_};
};

TEST_F(WebcamFinderTest, SearchesDescriptionsAndSnapshotsInUpperCase) {
    Load({"Piha", "Katu", "Halli"});
    Describe(1, "PÄÄOVI ÄÄNEKOSKI", "/kuva.jpg");
    Describe(2, "", "/snap/ÖLJYVARASTO.jpg");
    finder_.Fill(*manager_);
    // The description, or the name when there is none.
    EXPECT_EQ(Shown(), (QStringList{"PÄÄOVI ÄÄNEKOSKI", "Katu", "Halli"}));

    struct Case {
        const char* text;
        QStringList want;
    };
    const Case cases[] = {
        {"pääovi", {"PÄÄOVI ÄÄNEKOSKI"}},
        {"öljy", {"/snap/ÖLJYVARASTO.jpg"}},
        {"JPG", {"PÄÄOVI ÄÄNEKOSKI", "/snap/ÖLJYVARASTO.jpg"}},
        {"halli", {}},  // the name is not searched
    };
    for (const auto& c : cases) {
        finder_.SearchField().setText(QString::fromUtf8(c.text));
        finder_.SearchClick();
        EXPECT_EQ(Shown(), c.want) << c.text;
    }
    finder_.SearchField().clear();
    finder_.SearchClick();
    EXPECT_EQ(prompter_.Texts("message"), std::vector<std::string>{kEnterSearchText});
}

TEST_F(WebcamFinderTest, OneChosenIsItsNumberSeveralBecomeTheMarks) {
    Load({"Piha", "Katu", "Halli"});
    Describe(3, "Halli itä", "");
    finder_.Fill(*manager_);
    EXPECT_FALSE(finder_.Accept(*manager_));
    finder_.SearchField().setText("itä");
    finder_.SearchClick();
    finder_.List().setCurrentRow(0);
    EXPECT_EQ(finder_.Accept(*manager_), 3);

    Camera(2).Marked = true;
    finder_.Fill(*manager_);
    finder_.List().item(0)->setSelected(true);
    finder_.List().setCurrentRow(2, QItemSelectionModel::Select);
    EXPECT_EQ(finder_.Accept(*manager_), 0);
    EXPECT_TRUE(Camera(1).Marked);
    EXPECT_FALSE(Camera(2).Marked);
    EXPECT_TRUE(Camera(3).Marked);
}

using vdl::ui::testkit::Mails;

TEST(JoinMail, SendsTheCommentFromTheTypedAddress) {
    vdl::testing::TempDir dir;
    vdl::testing::PythonPeer smtp(vdl::testing::SourceDir() + "/testing/smtppeer.py",
                                  {dir.path().string()});
    vdl::engine::SiteAddresses sites;
    sites.mailing_list = "lista@vardolin.example";
    sites.mail_server = "127.0.0.1:" + std::to_string(smtp.Port());
    sites.contact = "tuki@vardolin.example";
    ScriptedPrompter prompter;
    Tjoinmail form(sites, prompter);

    // Refused addresses send nothing and keep the form open.
    for (const char* bad : {"", "matti.example.fi", "matti@example.fi\rBcc: x@y.fi",
                            "Matti <matti@example.fi>"}) {
        form.AddressField().setText(QString::fromUtf8(bad));
        form.OKBtnClick();
    }
    EXPECT_EQ(prompter.Texts("message"),
              (std::vector<std::string>{"Anna sähköpostiosoitteesi", "Anna oikea sähköpostiosoite",
                                        "Anna oikea sähköpostiosoite",
                                        "Anna oikea sähköpostiosoite"}));
    prompter.Clear();

    form.SelectKind(vdl::engine::MailingListKind::kComment);
    form.AddressField().setText("matti@example.fi");
    form.CommentBox().setPlainText("Hyvä ohjelma.\nKiitos!");
    // "Lähetä" again while the answer is awaited (the wait serves the window's events): the
    // button is disabled and the mail goes once.
    bool clicked_during_send = false;
    QTimer::singleShot(0, &form, [&] {
        auto* send = form.findChild<QPushButton*>("OKBtn");
        clicked_during_send = !send->isEnabled();
        form.OKBtnClick();
    });
    form.OKBtnClick();
    EXPECT_TRUE(clicked_during_send);
    EXPECT_TRUE(form.findChild<QPushButton*>("OKBtn")->isEnabled());
    EXPECT_EQ(prompter.Texts("message"), std::vector<std::string>{kMailSentText});
    const auto mails = Mails(dir.path());
    ASSERT_EQ(mails.size(), 1u);
    const QJsonObject& m = mails[0];
    EXPECT_EQ(m["subject"].toString(), QStringLiteral("VDLPROMSG Comment"));
    EXPECT_EQ(m["from"].toString(), QStringLiteral("matti@example.fi"));
    EXPECT_EQ(m["rcpt"].toArray().first().toString(), QStringLiteral("lista@vardolin.example"));
    EXPECT_EQ(m["headers"].toObject()["From"].toString(), QStringLiteral("matti@example.fi"));
    EXPECT_EQ(m["headers"].toObject()["Reply-To"].toString(), QStringLiteral("matti@example.fi"));
    EXPECT_TRUE(m["raw"].toString().endsWith(QStringLiteral("\r\n\r\nHyvä ohjelma.\r\nKiitos!\r\n\r\n")))
        << m["raw"].toString().toStdString();
}

TEST(JoinMail, AnUnreachableServerShowsTheErrorAndTheContactAddress) {
    vdl::engine::SiteAddresses sites;
    sites.mailing_list = "lista@vardolin.example";
    // Nothing listens on port 1 of the loopback.
    sites.mail_server = "127.0.0.1:1";
    sites.contact = "tuki@vardolin.example";
    ScriptedPrompter prompter;
    Tjoinmail form(sites, prompter);
    form.AddressField().setText("matti@example.fi");
    form.OKBtnClick();
    const auto shown = prompter.Texts("message");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find(std::string(kMailFailedText) + "tuki@vardolin.example"),
              std::string::npos);
}

class MainWindowSmallTest : public vdl::testing::TempHome {
  protected:
    std::unique_ptr<Tsupamain> Make() {
        fs::create_directories(Home());
        StationOptions o;
        o.program_folder = Home();
        // No manual installed beside this program either.
        o.executable_folder = Temp() / "bin";
        o.factory = testkit::IdleFactory();
        o.alarm_sound = &sound_;
        return std::make_unique<Tsupamain>(std::move(o), prompter_);
    }
    ScriptedPrompter prompter_;
    testkit::FakeAlarmSound sound_;
};

// The offscreen platform has no tray: the icon asked for in DISKMAN is not made, and a
// minimised window stays a minimised window rather than vanishing with nothing to restore it.
TEST_F(MainWindowSmallTest, WithoutATrayHostMinimiseKeepsTheWindow) {
    auto main = Make();
    ASSERT_TRUE(main->InitSystem());
    ASSERT_TRUE(main->station().Context().DiskManSettings.TrayIcon());
    EXPECT_EQ(main->Tray(), nullptr);
    main->show();
    main->showMinimized();
    testkit::WaitUntil([] { return false; }, 100ms);
    main->MinimizeToTray();
    EXPECT_TRUE(main->isVisible());

    // The camera bar open: the window hides, and RestoreMainWindow brings it back.
    main->station().Context().Extra1.SetQuickBarOpen(true);
    int display_shown = 0, display_hidden = 0;
    main->ShowDisplayWindows = [&](bool on) { ++(on ? display_shown : display_hidden); };
    main->MinimizeToTray();
    EXPECT_FALSE(main->isVisible());
    EXPECT_EQ(display_hidden, 1);
    main->RestoreMainWindow();
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(main->isMinimized());
    EXPECT_EQ(display_shown, 1);
    main->CameraBarClosed();
    EXPECT_FALSE(main->station().Context().Extra1.QuickBarOpen());
    main->station().FormClose();
}

TEST_F(MainWindowSmallTest, ErrorLogKeysAndHelpWithoutAManual) {
    auto main = Make();
    ASSERT_TRUE(main->InitSystem());
    auto* logging = main->findChild<QAction*>("Errorlogging1");
    ASSERT_NE(logging, nullptr);
    // Off at start: nothing is written until the operator turns it on.
    EXPECT_FALSE(logging->isChecked());
    EXPECT_EQ(main->station().Context().ErrorLog.Enabled.load(), 0);
    main->station().Context().ErrorLog.Add("ennen");
    EXPECT_FALSE(fs::exists(main->station().Context().ErrorLog.FileName()));
    EXPECT_EQ(logging->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
    EXPECT_EQ(main->findChild<QAction*>("Viewerrorlog1")->shortcut(),
              QKeySequence(Qt::CTRL | Qt::Key_E));
    logging->trigger();
    EXPECT_TRUE(logging->isChecked());
    EXPECT_EQ(main->station().Context().ErrorLog.Enabled.load(), 1);
    main->station().Context().ErrorLog.Add("jälkeen");
    EXPECT_EQ(testkit::Slurp(main->station().Context().ErrorLog.FileName()).find("ennen"),
              std::string::npos);
    logging->trigger();
    EXPECT_FALSE(logging->isChecked());
    EXPECT_EQ(main->station().Context().ErrorLog.Enabled.load(), 0);

    main->findChild<QAction*>("Contents1")->trigger();
    const auto shown = prompter_.Texts("message");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], (Home() / "userman.pdf").string() + " - : tiedostoa ei löytynyt");
    // No mailing list built in: no mailing-list commands.
    if (std::getenv("VARDOLIN_MAILING_LIST_ADDRESS") == nullptr) {
        EXPECT_EQ(main->findChild<QAction*>("JoinMailingList1"), nullptr);
    }
    main->station().FormClose();
}

// ---- Help: the manual through the desktop's opener ----------------------------------------------

// Sets environment variables for one test and puts the old values back.
class ScopedEnvironment {
  public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }
    void Set(const std::string& name, const std::optional<std::string>& value) {
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A desktop of its own for xdg-open: no desktop environment, no display, no application
// folders, and `browser` as the only browser (xdg-open's last resort for any file).
void IsolatedDesktop(ScopedEnvironment& env, const fs::path& empty, const std::string& browser) {
    for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                             "GNOME_DESKTOP_SESSION_ID", "DISPLAY", "WAYLAND_DISPLAY"})
        env.Set(name, std::nullopt);
    fs::create_directories(empty);
    for (const char* name : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME",
                             "XDG_CONFIG_DIRS"})
        env.Set(name, empty.string());
    env.Set("BROWSER", browser);
}

// A desktop database in `data` (for XDG_DATA_HOME) whose application for PDF files runs
// `program` with the file.
void PdfApplication(const fs::path& data, const std::string& program) {
    fs::create_directories(data / "applications");
    std::ofstream(data / "applications" / "lukija.desktop")
        << "[Desktop Entry]\nType=Application\nName=Lukija\nExec=" << program
        << " %f\nMimeType=application/pdf;\n";
    std::ofstream(data / "applications" / "mimeapps.list")
        << "[Default Applications]\napplication/pdf=lukija.desktop\n";
}

// A viewer script that writes the path it was given into `opened`, then ends with `end`.
fs::path Viewer(const fs::path& dir, const std::string& name, const fs::path& opened,
                const std::string& end) {
    const fs::path viewer = dir / name;
    std::ofstream(viewer) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << opened.string() << "'\n"
                          << end << "\n";
    fs::permissions(viewer, fs::perms::owner_all);
    return viewer;
}

// "No application" is told when xdg-open is missing or nothing could open the file. An
// application that opened the file says nothing, also when it then fails or is killed, though
// xdg-open then ends as it does when it found nothing (3 after the browsers, 4 after the
// desktop database's application).
TEST(DesktopOpenTest, TellsWhenNoApplicationOpensTheFile) {
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
        GTEST_SKIP() << "xdg-utils is not installed";
    vdl::testing::TempDir dir;
    const fs::path file = dir.path() / "ohje.pdf";
    std::ofstream(file) << "%PDF-1.4\n";
    const fs::path opened = dir.path() / "opened.txt";
    const std::string opens = Viewer(dir.path(), "opens.sh", opened, "exit 0").string();
    const std::string fails = Viewer(dir.path(), "fails.sh", opened, "exit 1").string();
    const std::string killed = Viewer(dir.path(), "killed.sh", opened, "kill -KILL $$").string();

    struct Case {
        const char* what;
        std::string path;         // PATH while xdg-open starts; empty: unchanged
        std::string browser;      // xdg-open's only browser
        std::string application;  // the desktop database's for PDF files; empty: none
        bool told;
    };
    const Case cases[] = {
        {"xdg-open missing", (dir.path() / "nothing").string(), "false", "", true},
        {"no application", "", "false", "", true},
        {"a browser opens it", "", opens, "", false},
        {"the database's application opens it", "", "false", opens, false},
        {"the database's application opens it and fails", "", "false", fails, false},
        {"the database's application opens it and is killed", "", "false", killed, false},
        {"the database's application is missing", "", "false",
         (dir.path() / "poistettu").string(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(opened);
        ScopedEnvironment env;
        IsolatedDesktop(env, dir.path() / "empty", c.browser);
        if (!c.path.empty()) env.Set("PATH", c.path);
        if (!c.application.empty()) {
            const fs::path data = dir.path() / "data";
            fs::remove_all(data);
            PdfApplication(data, c.application);
            env.Set("XDG_DATA_HOME", data.string());
            // xdg-open reads the desktop database only with a display to show the application
            // on; no display program is run.
            env.Set("DISPLAY", ":99");
        }
        DesktopOpen open;
        int told = 0;
        open.Open(file.string(), [&told] { ++told; });
        ASSERT_TRUE(testkit::WaitUntil([&] { return open.Watching() == 0; }, 30s));
        EXPECT_EQ(told, c.told ? 1 : 0);
        const bool ran = c.browser != "false" || (!c.application.empty() && !c.told);
        EXPECT_EQ(testkit::Slurp(opened), ran ? file.string() : "");
    }
}

// The entry xdg-open runs for an id: the data home before the other data folders, the file
// itself, its "vendor/app" form, or the same in a subfolder; its program found by path or on
// PATH, from the Exec line of its "[Desktop Entry]" group only.
TEST(DesktopOpenTest, FindsTheEntryAndItsProgramAsXdgOpenDoes) {
    vdl::testing::TempDir dir;
    const fs::path home = dir.path() / "home";
    const fs::path first = dir.path() / "first";
    const fs::path second = dir.path() / "second";
    const fs::path bin = dir.path() / "bin";
    fs::create_directories(bin);
    std::ofstream(bin / "lukija") << "#!/bin/sh\n";
    fs::permissions(bin / "lukija", fs::perms::owner_all);
    std::ofstream(bin / "ei-ajettava") << "#!/bin/sh\n";
    const auto entry = [](const fs::path& p, const std::string& text) {
        fs::create_directories(p.parent_path());
        std::ofstream(p) << text;
    };
    entry(home / "applications" / "oma.desktop", "[Desktop Entry]\nExec=lukija %f\n");
    entry(first / "applications" / "oma.desktop", "[Desktop Entry]\nExec=puuttuu %f\n");
    entry(first / "applications" / "valmistaja" / "katselin.desktop",
          "[Desktop Entry]\nExec=" + (bin / "lukija").string() + " %U\n");
    entry(second / "applications" / "kde4" / "syva.desktop",
          "[Desktop Action uusi]\nExec=lukija\n[Desktop Entry]\nName=Syvä\nExec=puuttuu\n");
    entry(second / "applications" / "suora.desktop",
          "[Desktop Entry]\nExec=" + (bin / "ei-ajettava").string() + "\n");
    ScopedEnvironment env;
    env.Set("XDG_DATA_HOME", home.string());
    env.Set("XDG_DATA_DIRS", first.string() + ":" + second.string());
    env.Set("PATH", bin.string());

    struct Case {
        const char* id;
        std::optional<fs::path> entry;
        bool program;
    };
    const Case cases[] = {
        {"oma.desktop", home / "applications" / "oma.desktop", true},
        {"valmistaja-katselin.desktop",
         first / "applications" / "valmistaja" / "katselin.desktop", true},
        {"syva.desktop", second / "applications" / "kde4" / "syva.desktop", false},
        {"suora.desktop", second / "applications" / "suora.desktop", false},
        {"puuttuva.desktop", std::nullopt, false},
        {"", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const auto found = FindDesktopEntry(c.id);
        EXPECT_EQ(found, c.entry);
        if (found) {
            EXPECT_EQ(EntryProgramExists(*found), c.program);
        }
    }
}

// F1 on a desktop without a PDF viewer: one message that says where the manual is.
TEST_F(MainWindowSmallTest, HelpWithoutAPdfViewerNamesTheManual) {
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
        GTEST_SKIP() << "xdg-utils is not installed";
    auto main = Make();
    ASSERT_TRUE(main->InitSystem());
    const fs::path manual = Home() / "userman.pdf";
    std::ofstream(manual) << "%PDF-1.4\n";
    ScopedEnvironment env;
    IsolatedDesktop(env, Temp() / "empty", "false");
    main->findChild<QAction*>("Contents1")->trigger();
    // Learned later, from the event loop: the command itself has returned.
    EXPECT_TRUE(prompter_.Texts("message").empty());
    ASSERT_TRUE(testkit::WaitUntil([&] { return !prompter_.Texts("message").empty(); }, 20s));
    EXPECT_EQ(prompter_.Texts("message"),
              std::vector<std::string>{
                  "PDF-lukijaa ei löytynyt, joten käyttöohjetta ei voitu avata. "
                  "Käyttöohje on tiedostossa " + manual.string() + "."});
    main->station().FormClose();
}

// F1 with a PDF viewer that shows the manual and then ends with an error: the viewer's failure
// is its own, no message.
TEST_F(MainWindowSmallTest, HelpWithAViewerThatFailsAfterShowingTheManualSaysNothing) {
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
        GTEST_SKIP() << "xdg-utils is not installed";
    auto main = Make();
    ASSERT_TRUE(main->InitSystem());
    const fs::path manual = Home() / "userman.pdf";
    std::ofstream(manual) << "%PDF-1.4\n";
    const fs::path opened = Temp() / "opened.txt";
    ScopedEnvironment env;
    IsolatedDesktop(env, Temp() / "empty", "false");
    PdfApplication(Temp() / "data", Viewer(Temp(), "lukija.sh", opened, "exit 1").string());
    env.Set("XDG_DATA_HOME", (Temp() / "data").string());
    env.Set("DISPLAY", ":99");
    main->findChild<QAction*>("Contents1")->trigger();
    auto* open = static_cast<DesktopOpen*>(main->findChild<QObject*>("ManualOpen"));
    ASSERT_NE(open, nullptr);
    ASSERT_TRUE(testkit::WaitUntil([&] { return fs::exists(opened) && open->Watching() == 0; },
                                   30s));
    EXPECT_EQ(testkit::Slurp(opened), manual.string());
    EXPECT_TRUE(prompter_.Texts("message").empty());
    main->station().FormClose();
}

// The menu in its order, each item its command; a left or right press opens it after bringing
// the window forward, a double click does nothing more.
TEST(TrayMenu, ItemsAndPresses) {
    std::vector<std::string> ran;
    TrayIcon::Commands c;
    c.restore = [&] { ran.push_back("restore"); };
    c.start_all = [&] { ran.push_back("start"); };
    c.stop_all = [&] { ran.push_back("stop"); };
    c.exit = [&] { ran.push_back("exit"); };
    c.to_front = [&] { ran.push_back("front"); };
    TrayIcon tray(c, nullptr);
    QStringList texts;
    for (QAction* a : tray.Popup().actions()) {
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        if (!a->isSeparator()) a->trigger();
    }
    EXPECT_EQ(texts, (QStringList{"Palauta Vardolin", "-", "Käynnistä kaikki kamerat",
                                  "Pysäytä kaikki kamerat", "-", "Poistu"}));
    EXPECT_EQ(ran, (std::vector<std::string>{"restore", "start", "stop", "exit"}));
    ran.clear();
    tray.Activated(QSystemTrayIcon::DoubleClick);
    tray.Activated(QSystemTrayIcon::MiddleClick);
    EXPECT_TRUE(ran.empty());
    tray.Activated(QSystemTrayIcon::Context);
    EXPECT_EQ(ran, std::vector<std::string>{"front"});
    EXPECT_TRUE(tray.Popup().isVisible());
    tray.Popup().hide();

    EXPECT_EQ(tray.Tip(), QStringLiteral("Vardolin : Kamerat pysäytetty"));
    EXPECT_EQ(tray.ImageIndex(), 1);
    tray.Update(2);
    EXPECT_EQ(tray.Tip(), QStringLiteral("Vardolin : 2kamerat päällä"));
    EXPECT_EQ(tray.ImageIndex(), 0);
}

TEST(Splash, OwnPictureReplacesTheBuiltInOne) {
    vdl::testing::TempDir dir;
    EXPECT_EQ(SplashPicture(dir.path()).size(), QSize(370, 166));
    QImage own(200, 100, QImage::Format_RGB32);
    own.fill(QColor(250, 10, 10));
    ASSERT_TRUE(own.save(QString::fromStdString((dir.path() / "splash.jpg").string())));
    const QImage shown = SplashPicture(dir.path()).toImage();
    EXPECT_EQ(shown.size(), QSize(208, 108));
    EXPECT_GT(qRed(shown.pixel(104, 54)), 200);
    EXPECT_LT(qGreen(shown.pixel(104, 54)), 60);
}

}  // namespace
}  // namespace vdl::ui
