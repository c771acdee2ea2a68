// Commands of the main window reached as the operator reaches them, on the offscreen platform:
// the alarms log viewer, the panel switches of "&Näytä" and what a restart keeps of them, the
// picture commands beside "copy picture", the camera's alarms in the thumbnail menu, the
// preferences' DISKMAN mark, where the thumbnail panel and the PTZ window stand, and the tips
// of the status panel's buttons.
#include <gtest/gtest.h>

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include "engine/manager/webcamsdef.h"
#include "engine/settings/tdiskmanrec.h"
#include "engine/settings/tregconfig.h"
#include "ui/dialogs/tshowtextfile.h"
#include "ui/liveview/liveview.h"
#include "ui/liveview/statuspanel.h"
#include "ui/liveview/timagex.h"
#include "ui/ptz/ptzcontrols.h"
#include "ui/startuprules.h"
#include "ui/tests/alarmstationfixture.h"
#include "ui/tsupamain.h"

namespace {

namespace fs = std::filesystem;
using vdl::ui::Tsupamain;

class MainWindowCommandsTest : public vdl::ui::testkit::AlarmStationTest {
  protected:
    // A station with the camera "Piha" whose last picture is a 320 x 240 green JPEG.
    std::unique_ptr<Tsupamain> Open() {
        if (!fs::exists(Home() / "webcams.def")) {
            EXPECT_TRUE(vdl::engine::WebcamsDef::InFolder(Home())
                            .Append(vdl::engine::twebcamsettings::DefaultSettings("Piha"))
                            .has_value());
            fs::create_directories(Home() / "Piha");
            QImage green(320, 240, QImage::Format_RGB32);
            green.fill(QColor(0x20, 0xC0, 0x60));
            EXPECT_TRUE(green.save(QString::fromStdString((Home() / "Piha" / "lastpic.jpg").string()), "JPG"));
        }
        auto w = std::make_unique<Tsupamain>(WindowOptions(), prompter_);
        EXPECT_TRUE(w->InitSystem());
        w->station().Timer3Timer();  // stage two: the cameras, the hidden panels
        return w;
    }
    static QAction* Action(Tsupamain& w, const char* name) {
        auto* a = w.findChild<QAction*>(QString::fromLatin1(name));
        EXPECT_NE(a, nullptr) << name;
        return a;
    }
    static bool InMenu(Tsupamain& w, const char* menu_title, QAction* action) {
        for (QMenu* m : w.findChildren<QMenu*>())
            if (m->title() == QString::fromUtf8(menu_title) && m->actions().contains(action)) return true;
        return false;
    }
};

// "Näytä hälytysloki" in "Hälytykset": the operator gate, then the alarms log in the viewer
// titled "Hälytysloki"; a wrong password shows nothing.
TEST_F(MainWindowCommandsTest, ShowAlarmLogOpensTheViewerBehindTheOperatorGate) {
    auto w = Open();
    auto& c = w->station().Context();
    ASSERT_TRUE(c.AlarmLog.Add("12:00 13.12.26 : Kamera1 : Piha Hälytys"));
    ASSERT_TRUE(c.AlarmLog.Add("12:05 13.12.26 : Kamera1 : Piha Hälytys"));
    QAction* show = Action(*w, "ShowAlarmLog1");
    EXPECT_EQ(show->text(), "Näytä hälytysloki");
    EXPECT_TRUE(InMenu(*w, "&Hälytykset", show));
    EXPECT_TRUE(w->findChild<QMenu*>("alarmpopup")->actions().contains(show));
    UsePasswords(c, false);

    QStringList lines;
    QString title;
    const auto viewer_shown = [&] {
        bool shown = false;
        QTimer::singleShot(0, [&] {
            auto* viewer = qobject_cast<vdl::ui::Tshowtextfile*>(QApplication::activeModalWidget());
            if (!viewer) return;
            shown = true;
            lines = viewer->Lines();
            title = viewer->windowTitle();
            viewer->reject();
        });
        show->trigger();
        QCoreApplication::processEvents();  // the check runs while its flag still exists
        return shown;
    };
    prompter_.TypeNext("ahven");
    EXPECT_FALSE(viewer_shown());
    EXPECT_EQ(prompter_.Texts("message"), std::vector<std::string>{"Väärä salasana"});

    prompter_.TypeNext("kala");
    ASSERT_TRUE(viewer_shown());
    EXPECT_TRUE(title.startsWith("Hälytysloki")) << title.toStdString();
    EXPECT_EQ(lines, (QStringList{"12:00 13.12.26 : Kamera1 : Piha Hälytys",
                                  "12:05 13.12.26 : Kamera1 : Piha Hälytys"}));
}

// Each switch of "&Näytä" hides its part behind the operator gate and unticks itself; the
// hidden state is stored at close, comes back hidden at the next start with the item
// unticked, and the item shows the part again. A refused password changes nothing.
TEST_F(MainWindowCommandsTest, PanelSwitchesHideShowAndSurviveARestart) {
    struct Row {
        const char* action;
        std::vector<const char*> parts;
        std::function<bool(Tsupamain&)> stored;
    };
    const Row rows[] = {
        {"thumbnails1", {"ThumbnailPanel"},
         [](Tsupamain& w) { return w.station().Context().Extra1.ThumbnailsHidden(); }},
        {"ShowMainPanel1", {"PageControl2"},
         [](Tsupamain& w) { return w.station().Context().Extra1.MainPanelHidden(); }},
        {"ShowToolbars1", {"ToolBar1", "ToolBar2"},
         [](Tsupamain& w) {
             return vdl::ui::U8At(w.station().Context().BackupSettings,
                                  vdl::ui::kBackupToolbarsHidden) != 0;
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.action);
        const auto hidden = [&](Tsupamain& w) {
            bool all = true;
            for (const char* part : row.parts)
                all = all && w.findChild<QWidget*>(QString::fromLatin1(part))->isHidden();
            return all;
        };
        {
            auto w = Open();
            QAction* a = Action(*w, row.action);
            EXPECT_TRUE(InMenu(*w, "&Näytä", a));
            EXPECT_TRUE(a->isChecked());
            EXPECT_FALSE(hidden(*w));
            UsePasswords(w->station().Context(), false);
            prompter_.TypeNext("ahven");
            a->trigger();
            EXPECT_TRUE(a->isChecked());
            EXPECT_FALSE(hidden(*w));
            EXPECT_FALSE(row.stored(*w));
            prompter_.TypeNext("kala");
            a->trigger();
            EXPECT_FALSE(a->isChecked());
            EXPECT_TRUE(hidden(*w));
            EXPECT_TRUE(row.stored(*w));
            if (std::string(row.action) == "thumbnails1") {
                EXPECT_FALSE(w->station().WebcamManager()->ThumbnailsOn);
            }
            w->station().Context().Extra1.SetUseOperatorPassword(false);
            w->station().FormClose();
        }
        {
            auto w = Open();
            QAction* a = Action(*w, row.action);
            EXPECT_FALSE(a->isChecked());
            EXPECT_TRUE(hidden(*w));
            a->trigger();
            EXPECT_TRUE(a->isChecked());
            EXPECT_FALSE(hidden(*w));
            EXPECT_FALSE(row.stored(*w));
            if (std::string(row.action) == "thumbnails1") {
                EXPECT_TRUE(w->station().WebcamManager()->ThumbnailsOn);
            }
            w->station().FormClose();
        }
        prompter_.Clear();
    }
}

// "Yleinen ruudunpäivitysnopeus (OFPS)" in "&Näytä" ticks itself; stopping every camera shows
// the stay-on-top "Pysäytän kamerat..." with its line asking to wait, and hides it after.
TEST_F(MainWindowCommandsTest, FrameRateItemAndTheStopsWaitWindowReadTheirTexts) {
    auto w = Open();
    QAction* ofps = Action(*w, "OverallFramesPerSecOFPS1");
    EXPECT_EQ(ofps->text(), "Yleinen ruudunpäivitysnopeus (OFPS)");
    EXPECT_TRUE(InMenu(*w, "&Näytä", ofps));
    const bool ticked = ofps->isChecked();
    ofps->trigger();
    EXPECT_NE(ofps->isChecked(), ticked);

    auto* wait = w->findChild<QDialog*>("Twaitform");
    ASSERT_NE(wait, nullptr);
    EXPECT_FALSE(wait->isVisible());
    struct Shown : QObject {
        QString title, line;
        bool on_top = false;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Show) {
                auto* d = static_cast<QWidget*>(o);
                title = d->windowTitle();
                on_top = d->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
                for (auto* l : d->findChildren<QLabel*>()) line += l->text();
            }
            return false;
        }
    } shown;
    wait->installEventFilter(&shown);
    Action(*w, "Startallwebcams1")->trigger();
    ASSERT_TRUE(w->station().WebcamManager()->CameraByIndex(1)->Running.load());
    Action(*w, "Stopallwebcams1")->trigger();
    EXPECT_EQ(shown.title, "Pysäytän kamerat...");
    EXPECT_EQ(shown.line, "Odota kunnes kamerat pysähtyvät. Tämä voi kestää jonkin aikaa...");
    EXPECT_TRUE(shown.on_top);
    EXPECT_FALSE(wait->isVisible());
}

// "Tallenna kuva..." saves what the live view shows (".jpg" added to a name without one) and
// says "Nothing on display" without asking for a file when nothing is shown; "Kopioi kuvan
// tiedostonimi leikepöydälle" puts the shown file's name on the clipboard. Both stand beside
// "copy picture" in "&Näytä".
TEST_F(MainWindowCommandsTest, PictureCommandsSaveTheShownPictureAndCopyItsFileName) {
    auto w = Open();
    QAction* save = Action(*w, "SaveCurrentPicture1");
    QAction* copy_name = Action(*w, "CopyPictureFilenametoClipboard1");
    QMenu* view = nullptr;
    for (QMenu* m : w->findChildren<QMenu*>())
        if (m->title() == "&Näytä") view = m;
    ASSERT_NE(view, nullptr);
    const auto items = view->actions();
    const auto copy_at = items.indexOf(Action(*w, "Copywebcampicturetoclipboard1"));
    ASSERT_GE(copy_at, 0);
    EXPECT_EQ(items.indexOf(copy_name), copy_at + 1);
    EXPECT_EQ(items.indexOf(save), copy_at + 2);

    // Stage two showed the current camera's last picture.
    auto* live = w->findChild<vdl::ui::LiveView*>();
    ASSERT_NE(live, nullptr);
    ASSERT_EQ(live->PictureKind(), vdl::ui::kPictureFile);
    const std::string shown_file = live->CurrentPictureFile();
    EXPECT_EQ(fs::path(shown_file).filename(), "lastpic.jpg");
    QGuiApplication::clipboard()->setText("ennen");
    copy_name->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), shown_file);

    const fs::path target = Temp() / "tallennettu";
    prompter_.ChoosePathNext(target.string());
    save->trigger();
    EXPECT_TRUE(prompter_.Texts("message").empty());
    const QImage saved(QString::fromStdString(target.string() + ".jpg"), "JPG");
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), live->PictureControl().size());
    const QColor centre = saved.pixelColor(saved.width() / 2, saved.height() / 2);
    EXPECT_NEAR(centre.green(), 0xC0, 12);
    EXPECT_NEAR(centre.red(), 0x20, 12);

    live->ClearPicture();
    save->trigger();
    EXPECT_EQ(prompter_.Texts("message"), std::vector<std::string>{vdl::ui::kNothingOnDisplay});
    EXPECT_EQ(prompter_.Count("save"), 1);  // only the first save asked for a file
    w->station().FormClose();
}

// "Muokkaa nykyisen kameran hälytyksiä..." is in the thumbnail menu after the camera's own
// editor and opens the current camera's alarm editor from there.
TEST_F(MainWindowCommandsTest, ThumbnailMenuEditsTheCurrentCamerasAlarms) {
    auto w = Open();
    auto* popup = w->findChild<QMenu*>("thumbpopup");
    ASSERT_NE(popup, nullptr);
    QAction* alarms = Action(*w, "EditAlarmsforCurrentCamera1");
    const auto items = popup->actions();
    ASSERT_TRUE(items.contains(alarms));
    EXPECT_EQ(items.indexOf(alarms), items.indexOf(Action(*w, "Edit1")) + 1);
    w->station().Context().CurrentCamera = 1;
    EXPECT_TRUE(RunModal(alarms, "alarmedit", [](QWidget& d) { static_cast<QDialog&>(d).reject(); }));
    w->station().FormClose();
}

// "Asetukset..." sets DISKMAN +267 to 1, written with the record at close, also when the
// dialog is cancelled.
TEST_F(MainWindowCommandsTest, PreferencesMarkDiskmanAtClose) {
    auto w = Open();
    EXPECT_EQ(w->station().Context().DiskManSettings.PreferencesOpened(), 0);
    bool shown = false;
    QTimer::singleShot(0, [&] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            shown = true;
            d->reject();
        }
    });
    Action(*w, "Preferences1")->trigger();
    EXPECT_TRUE(shown);
    w->station().FormClose();
    vdl::engine::tdiskmanrec stored;
    vdl::engine::tregconfig().ReadDiskman(stored);
    EXPECT_EQ(stored.PreferencesOpened(), 1);
    EXPECT_EQ(stored.ThumbWidth(), 160);  // the rest of the record as it was
}

// The thumbnail panel stands at the window's right edge, the main area left of it, and keeps
// its width when the window grows.
TEST_F(MainWindowCommandsTest, ThumbnailPanelStandsAtTheRightEdge) {
    auto w = Open();
    w->resize(760, 540);
    w->show();
    QCoreApplication::processEvents();
    auto* panel = w->findChild<QWidget*>("ThumbnailPanel");
    auto* pages = w->findChild<QWidget*>("PageControl2");
    const QRect p = QRect(panel->mapTo(w.get(), QPoint(0, 0)), panel->size());
    const QRect m = QRect(pages->mapTo(w.get(), QPoint(0, 0)), pages->size());
    EXPECT_GT(p.left(), m.right());
    EXPECT_GE(p.right(), w->width() - 12);
    EXPECT_LE(m.left(), 12);
    const int width = panel->width();
    w->resize(900, 540);
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->width(), width);
    w->hide();
    w->station().FormClose();
}

// Placed 182 pixels above the lower edge of its button on the top tool bar, the PTZ window
// would start above the screen: it is moved inside it as little as needed.
TEST_F(MainWindowCommandsTest, PtzWindowOpensInsideTheScreen) {
    auto w = Open();
    w->resize(760, 540);
    w->move(0, 0);
    w->show();
    QCoreApplication::processEvents();
    auto* button = w->findChild<QToolButton*>("ptzbtn");
    ASSERT_NE(button, nullptr);
    ASSERT_LT(button->mapToGlobal(QPoint(0, button->height())).y(), 182);
    button->click();
    auto* ptz = w->findChild<QDialog*>("ptzctl");
    ASSERT_NE(ptz, nullptr);
    ASSERT_TRUE(ptz->isVisible());
    QCoreApplication::processEvents();
    const QRect area = button->screen()->availableGeometry();
    const QRect placed = ptz->frameGeometry();
    EXPECT_TRUE(area.contains(placed)) << placed.x() << "," << placed.y();
    EXPECT_EQ(placed.top(), area.top());
    // 5 pixels right of the button, unless that would run past the screen's right edge.
    const int beside = button->mapToGlobal(QPoint(button->width(), 0)).x() + 5;
    EXPECT_EQ(placed.left(), std::min(beside, area.right() + 1 - placed.width()));
    button->click();
    w->hide();
    w->station().FormClose();
}

// Where the placement moves a window: not at all when it fits, as little as needed otherwise.
TEST(PlaceInside, MovesOnlyAsFarAsNeeded) {
    const QRect screen(0, 0, 800, 600);
    struct Row {
        QRect wanted;
        QPoint expected;
    };
    const Row rows[] = {
        {{100, 100, 200, 150}, {100, 100}},   // fits
        {{100, -114, 200, 150}, {100, 0}},    // above the top
        {{700, 500, 200, 150}, {600, 450}},   // past the right and the bottom
        {{-20, 300, 200, 150}, {0, 300}},     // left of the screen
        {{100, 100, 900, 700}, {0, 0}},       // larger than the screen: its corner inside
    };
    for (const Row& row : rows) {
        EXPECT_EQ(vdl::ui::PlaceInside(row.wanted, screen), row.expected) << row.wanted.x() << "," << row.wanted.y();
    }
    EXPECT_EQ(vdl::ui::PlaceInside({5, -50, 10, 10}, QRect()), QPoint(5, -50));
}

// The mode and patrol buttons keep their short captions; their tips say what they do.
TEST_F(MainWindowCommandsTest, StatusPanelButtonsTellTheirModesInTips) {
    auto w = Open();
    auto* panel = w->findChild<vdl::ui::StatusPanel*>("Panel9");
    ASSERT_NE(panel, nullptr);
    const std::pair<const char*, const char*> tips[] = {
        {"stopbtn", "Kamera pois päältä"},
        {"monbtn", "Kameran seuranta - ei talletusta"},
        {"motionbtn", "Kamera tallettaa liikkeessä"},
        {"no_motionbtn", "Kamera tallettaa jos ei liikettä"},
        {"recbtn", "Kamera tallettaa joka ruudun"},
        {"patrolbtn", "Partiointi päälle/pois"},
    };
    for (const auto& [name, tip] : tips) {
        auto* b = panel->findChild<QToolButton*>(name);
        ASSERT_NE(b, nullptr) << name;
        EXPECT_EQ(b->toolTip().toStdString(), tip);
    }
    w->station().FormClose();
}

}  // namespace
