// The multi-camera page and the display windows in a whole main window: start-up, stage two
// and the close, through the registry.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTabWidget>

#include "engine/multicam/dispwinsrecord.h"
#include "engine/settings/tregconfig.h"
#include "ui/startuprules.h"
#include "ui/tests/alarmstationfixture.h"
#include "ui/tests/multicamkit.h"
#include "ui/tsupamain.h"

namespace {

using namespace vdl::engine;

using vdl::ui::testkit::In;

using MultiCamStationTest = vdl::ui::testkit::AlarmStationTest;

// Stored: rotation on every 9 s, the page "Monikam." open, a 3 x 1 grid, one display window,
// and the operator password in force. The start-up asks no password, opens the page with
// cells 1, 2, 3 and the rotation running; stage two brings the window back; the close stores
// the same window, the page and the grid, and closes the window without a password.
TEST_F(MultiCamStationTest, StartUpStageTwoAndCloseKeepThePageAndTheWindows) {
    vdl::ui::testkit::WriteCameras(Home(), {"Piha", "Katu", "Halli"});
    {
        tregconfig reg;
        auto extra1 = textra1rec::Defaults();
        extra1.SetMultiCameraTab(true);
        extra1.SetUseOperatorPassword(true);
        extra1.SetOperatorPassword(tregconfig::ScrambleText("kala"));
        extra1.SetAdminPassword(tregconfig::ScrambleText("hauki"));
        reg.WriteExtra1(extra1);
        auto backup = vdl::ui::DefaultBackupSettings();
        vdl::ui::SetI32At(backup, vdl::ui::kBackupRotation, 9);
        reg.WriteBackupSettings(backup);
        RacSettingsImage rac;
        vdl::ui::StoreMultiCamGridSize(rac, {3, 1});
        reg.WriteRacSettings(rac);
    }
    DisplayWindowLayout stored_window;
    stored_window.name = "Aula";
    stored_window.rows = 1;
    stored_window.cols = 2;
    stored_window.cells[0] = 3;
    stored_window.cells[1] = 1;
    stored_window.left = 60;
    stored_window.top = 50;
    stored_window.width = 300;
    stored_window.height = 200;
    const DispWinsImage stored = EncodeDisplayWindows(In(2, stored_window));
    tregconfig().WriteDisplayWindows(stored);

    vdl::ui::Tsupamain window(WindowOptions(), prompter_);
    ASSERT_TRUE(window.InitSystem());
    EXPECT_EQ(prompter_.Count("password"), 0);
    auto* tabs = window.findChild<QTabWidget*>("PageControl2");
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->currentWidget()->objectName().toStdString(), "TabSheet1");
    EXPECT_EQ(tabs->tabText(tabs->currentIndex()).toStdString(), "Monikam.");
    auto* page = window.MultiCam();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->RotateBox().isChecked());
    EXPECT_EQ(page->RotateTimer().interval(), 9000);
    EXPECT_EQ(page->Grid().Rows(), 3);
    EXPECT_EQ(page->Grid().Cols(), 1);

    auto& s = window.station();
    s.Context().Shown = true;
    s.Timer3Timer();
    EXPECT_EQ(page->Grid().CellCameraAt(2, 0), 3);
    auto* restored = window.DisplayWindowSlots()->Window(2);
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(restored->isVisible());
    EXPECT_EQ(restored->Grid().CellCameraAt(0, 0), 3);
    auto* item = window.findChild<QAction*>("Window21");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isVisible());
    EXPECT_EQ(item->text().toStdString(), "Aula");
    ASSERT_NE(window.findChild<QAction*>("NewDisplayWindow1"), nullptr);

    // A refused password keeps the page.
    prompter_.TypeNext("ahven");
    tabs->setCurrentIndex(0);
    EXPECT_EQ(tabs->currentWidget()->objectName().toStdString(), "TabSheet1");
    EXPECT_EQ(prompter_.Texts("message"), (std::vector<std::string>{"Väärä salasana"}));
    EXPECT_EQ(window.VisiblePage(), vdl::ui::MainPage::MultiCamera);

    window.RequestClose();
    EXPECT_FALSE(restored->isVisible());
    EXPECT_EQ(prompter_.Count("password"), 1);
    vdl::engine::DispWinsImage saved;
    tregconfig().ReadDisplayWindows(saved);
    EXPECT_EQ(saved, stored);
    textra1rec extra1;
    tregconfig().ReadExtra1(extra1);
    EXPECT_TRUE(extra1.MultiCameraTab());
    RacSettingsImage rac;
    tregconfig().ReadRacSettings(rac);
    EXPECT_EQ(vdl::ui::MultiCamGridSize(rac).rows, 3);
}

}  // namespace
