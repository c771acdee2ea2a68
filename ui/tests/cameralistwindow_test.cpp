// The camera-list commands in the main window on the offscreen platform: the offer of a new
// camera in stage two, the real menus, the tool button and the grid menu, the camera hints
// setting, and the small dialogs.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include "engine/manager/webcamsdef.h"
#include "engine/settings/tregconfig.h"
#include "platform/files.h"
#include "ui/cameralist/tchangerefresh.h"
#include "ui/cameralist/tloadingwc.h"
#include "ui/cameralist/tselectsave.h"
#include "ui/tests/alarmstationfixture.h"
#include "ui/tsupamain.h"

namespace {

namespace fs = std::filesystem;
using vdl::engine::twebcamsettings;
using vdl::engine::WebcamsDef;
using vdl::ui::Answer;
using vdl::ui::Tsupamain;

class CameraListWindowTest : public vdl::ui::testkit::AlarmStationTest {
  protected:
    void GiveEditor(Tsupamain& window) {
        window.SetCameraEditor(
            [this](twebcamsettings& record, bool is_new) {
                edits_.push_back(is_new);
                record.SetName("Eteinen");
                return confirm_;
            },
            [this] {
                ++model_edits_;
                return true;
            });
    }
    static QAction* Action(Tsupamain& w, const char* name) {
        auto* a = w.findChild<QAction*>(QString::fromLatin1(name));
        EXPECT_NE(a, nullptr) << name;
        return a;
    }

    std::vector<bool> edits_;
    bool confirm_ = true;
    int model_edits_ = 0;
};

// Stage two on an empty home asks; Yes opens the editor as a new camera, and the camera is
// written to webcams.def and becomes the current one.
TEST_F(CameraListWindowTest, StageTwoOnAnEmptyHomeOffersTheEditor) {
    Tsupamain window(WindowOptions(), prompter_);
    GiveEditor(window);
    ASSERT_TRUE(window.InitSystem());
    prompter_.AnswerNext(Answer::Yes);
    window.station().Timer3Timer();
    EXPECT_EQ(prompter_.Texts("ask"),
              std::vector<std::string>{vdl::ui::kNoCamerasCreateQuestion});
    EXPECT_EQ(edits_, std::vector<bool>{true});
    auto* m = window.station().WebcamManager();
    ASSERT_EQ(m->Count(), 1);
    EXPECT_EQ(m->CameraByIndex(1)->Settings()->Name(), "Eteinen");
    EXPECT_EQ(WebcamsDef::InFolder(Home()).Read(0)->Name(), "Eteinen");
    EXPECT_EQ(window.station().Context().CurrentCamera.load(), 1);

    // The edit command of the menu, the tool button and the grid menu reach the same editor.
    Action(window, "Edit2")->trigger();
    window.findChild<QToolButton*>("ToolButton10")->click();
    Action(window, "Edit1")->trigger();
    EXPECT_EQ(edits_, (std::vector<bool>{true, false, false, false}));
    Action(window, "CameraDefinitions1")->trigger();
    EXPECT_EQ(model_edits_, 1);
}

// Without the camera editor nothing offers it: no question in stage two, the create and edit
// entries and the tool button are hidden.
TEST_F(CameraListWindowTest, WithoutTheEditorNothingOffersIt) {
    Tsupamain window(WindowOptions(), prompter_);
    window.SetCameraEditor({}, {});
    window.SetGridDialogs({}, {});
    ASSERT_TRUE(window.InitSystem());
    window.station().Timer3Timer();
    EXPECT_TRUE(prompter_.Texts("ask").empty());
    for (const char* name : {"New1", "Edit2", "Edit1", "CameraDefinitions1"})
        EXPECT_FALSE(Action(window, name)->isVisible()) << name;
    EXPECT_TRUE(Action(window, "Deleteallwebcams1")->isVisible());
    GiveEditor(window);
    for (const char* name : {"New1", "Edit2", "Edit1", "CameraDefinitions1"})
        EXPECT_TRUE(Action(window, name)->isVisible()) << name;

    // The thumbnail size with no cameras offers the editor instead of its dialog.
    EXPECT_FALSE(Action(window, "SelectThumbnailSize1")->isVisible());
    int size_dialogs = 0;
    window.SetGridDialogs({}, [&]() -> std::optional<std::pair<int, int>> {
        ++size_dialogs;
        return std::nullopt;
    });
    EXPECT_TRUE(Action(window, "SelectThumbnailSize1")->isVisible());
    EXPECT_FALSE(Action(window, "SelectWebcam1")->isVisible());
    prompter_.AnswerNext(Answer::No);
    Action(window, "SelectThumbnailSize1")->trigger();
    EXPECT_TRUE(edits_.empty());
    prompter_.AnswerNext(Answer::Yes);
    Action(window, "SelectThumbnailSize1")->trigger();
    EXPECT_EQ(edits_, std::vector<bool>{true});
    EXPECT_EQ(size_dialogs, 0);
    EXPECT_EQ(prompter_.Texts("ask"), std::vector<std::string>(2, vdl::ui::kNoCamerasCreateQuestion));
}

// The real menus: the grid menu and "&Näytä" hold the same entries; "Poista kaikki
// kamerat..." from the menu deletes webcams.def and keeps it as webcams.bak.
TEST_F(CameraListWindowTest, MenusReachTheCommands) {
    vdl::ui::testkit::WriteCameras(Home(), {"Piha", "Katu"});
    Tsupamain window(WindowOptions(), prompter_);
    GiveEditor(window);
    ASSERT_TRUE(window.InitSystem());
    window.station().Timer3Timer();
    // The loading window went through the list and is gone with its cursor.
    EXPECT_EQ(window.LoadingWindow().Label().toStdString(), "Lataa kameraa1 - 2");
    EXPECT_FALSE(window.LoadingWindow().isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // A right click on a camera's cell opens the grid menu.
    auto* popup = window.findChild<QMenu*>("thumbpopup");
    ASSERT_NE(popup, nullptr);
    auto* grid = window.findChild<vdl::ui::CameraGrid*>("DrawGrid11");
    ASSERT_NE(grid, nullptr);
    const QPoint cell = grid->CellRect(0, 0).center();
    QMouseEvent press(QEvent::MouseButtonPress, cell, grid->viewport()->mapToGlobal(cell),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &press);
    EXPECT_TRUE(popup->isVisible());
    popup->hide();
    QMenu* view = nullptr;
    for (QAction* a : window.menuBar()->actions())
        if (a->text() == QStringLiteral("&Näytä")) view = a->menu();
    ASSERT_NE(view, nullptr);
    for (const char* name : {"Start1", "Stop1", "Edit1", "Copywebcampicturetoclipboard1",
                             "SelectAll1", "SelectNone1", "InvertSelection1", "StatusLEDs1",
                             "StatusLEDColors1", "WebcamHints1"}) {
        QAction* a = Action(window, name);
        EXPECT_TRUE(popup->actions().contains(a)) << name;
        EXPECT_TRUE(view->actions().contains(a)) << name;
    }
    EXPECT_TRUE(RunModal(Action(window, "StatusLEDColors1"), "ledcolors",
                         [](QWidget& d) { static_cast<QDialog&>(d).accept(); }));
    Action(window, "StatusLEDs1")->trigger();
    EXPECT_FALSE(Action(window, "StatusLEDs1")->isChecked());

    // Refresh of the marked cameras through the real dialog.
    Action(window, "SelectAll1")->trigger();
    EXPECT_TRUE(RunModal(Action(window, "Changerefreshrateforselectedwebcams1"), "changerefresh",
                         [](QWidget& d) {
                             auto* spin = d.findChild<QSpinBox*>("SpinEdit1");
                             EXPECT_EQ(spin->value(), 30);
                             spin->setValue(-2);
                             d.findChild<QPushButton*>("Button1")->click();
                         }));
    EXPECT_EQ(WebcamsDef::InFolder(Home()).Read(1)->Refresh(), -2);

    const auto before = vdl::platform::ReadWholeFile(Home() / "webcams.def");
    prompter_.AnswerNext(Answer::Yes);
    prompter_.AnswerNext(Answer::No);
    Action(window, "Deleteallwebcams1")->trigger();
    EXPECT_FALSE(fs::exists(Home() / "webcams.def"));
    EXPECT_EQ(vdl::platform::ReadWholeFile(Home() / "webcams.bak"), before);
    EXPECT_EQ(window.station().WebcamManager()->Count(), 0);
    EXPECT_TRUE(fs::is_directory(Home() / "Piha"));
}

// "Kameran kuvaukset" starts ticked unless CONFIG says not, and the close stores its state.
TEST_F(CameraListWindowTest, CameraHintsFollowConfig) {
    {
        vdl::engine::tconfigrec config;
        vdl::engine::tregconfig r;
        r.ReadConfig(config);
        config.SetNoCameraHints(true);
        r.WriteConfig(config);
    }
    {
        Tsupamain window(WindowOptions(), prompter_);
        ASSERT_TRUE(window.InitSystem());
        prompter_.AnswerNext(Answer::No);  // no camera made now
        window.station().Timer3Timer();
        EXPECT_FALSE(Action(window, "WebcamHints1")->isChecked());
        Action(window, "WebcamHints1")->trigger();
        EXPECT_TRUE(Action(window, "WebcamHints1")->isChecked());
        window.station().Context().SwitchNoPassword = true;
        window.close();
    }
    vdl::engine::tconfigrec config;
    vdl::engine::tregconfig().ReadConfig(config);
    EXPECT_FALSE(config.NoCameraHints());
}

// The loading window: the third of ten records shows "Lataa kameraa3 - 10" and 30; a total
// of 0 shows 0.
TEST(CameraListDialogs, LoadingWindowAndRecordingModeChoice) {
    vdl::ui::Tloadingwc loading;
    struct Row {
        int n, total, position;
        const char* label;
    };
    for (const Row& row : {Row{3, 10, 30, "Lataa kameraa3 - 10"}, Row{0, 0, 0, "Lataa kameraa0 - 0"},
                           Row{7, 3, 100, "Lataa kameraa7 - 3"}}) {
        loading.ShowProgress(row.n, row.total);
        EXPECT_EQ(loading.Position(), row.position);
        EXPECT_EQ(loading.Label().toStdString(), row.label);
    }
    EXPECT_EQ(loading.windowTitle(), QStringLiteral("Lataa kamerat..."));

    vdl::ui::Tselectsave save;
    save.Show(254);
    EXPECT_TRUE(save.findChild<QRadioButton*>("RadioButton3")->isChecked());
    EXPECT_EQ(save.Chosen(254), 254);
    save.findChild<QRadioButton*>("RadioButton2")->setChecked(true);
    EXPECT_EQ(save.Chosen(254), 255);
    save.Show(7);
    for (const char* name : {"RadioButton1", "RadioButton2", "RadioButton3", "RadioButton4"})
        EXPECT_FALSE(save.findChild<QRadioButton*>(name)->isChecked()) << name;
    EXPECT_EQ(save.Chosen(7), 7);
}

}  // namespace
