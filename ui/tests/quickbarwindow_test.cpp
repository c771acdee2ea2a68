// The main window's quick-bar button "Kamerapalkki": it opens the bar, closes it with its list
// and docking state saved, and is released when the bar closes itself from its own menu.
#include <gtest/gtest.h>

#include <QApplication>
#include <QToolButton>

#include "platform/registry.h"
#include "ui/tests/alarmstationfixture.h"
#include "ui/tsupamain.h"

namespace {

using vdl::platform::RegistryKey;
using vdl::platform::RegistryRoot;

class QuickBarWindowTest : public vdl::ui::testkit::AlarmStationTest {};

TEST_F(QuickBarWindowTest, ToolButton25OpensSavesAndForgetsTheBar) {
    vdl::ui::Tsupamain window(WindowOptions(), prompter_);
    ASSERT_TRUE(window.InitSystem());
    auto& extra1 = window.station().Context().Extra1;
    auto* button = window.findChild<QToolButton*>("ToolButton25");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Kamerapalkki");
    EXPECT_EQ(window.QuickBar(), nullptr);

    button->click();
    ASSERT_NE(window.QuickBar(), nullptr);
    EXPECT_TRUE(window.QuickBar()->isVisible());
    EXPECT_TRUE(extra1.QuickBarOpen());
    EXPECT_TRUE(button->isChecked());
    EXPECT_FALSE(KeyExists(RegistryRoot::User, "Software\\Quillon\\Miravell2\\QuickBar"));

    button->click();  // closed from the button: saved
    EXPECT_EQ(window.QuickBar(), nullptr);
    EXPECT_FALSE(extra1.QuickBarOpen());
    EXPECT_FALSE(button->isChecked());
    const auto stored = RegistryKey(RegistryRoot::User, "Software\\Quillon\\Miravell2\\QuickBar",
                                    false)
                            .ReadBinary("CAMBARDATA");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size(), 84u);

    button->click();
    ASSERT_NE(window.QuickBar(), nullptr);
    int closed_hook = 0;
    window.CameraBarClosedHook = [&closed_hook] { ++closed_hook; };
    window.QuickBar()->miExitClick();  // closed from its own menu
    QApplication::processEvents();
    EXPECT_EQ(window.QuickBar(), nullptr);
    EXPECT_EQ(closed_hook, 1);
    EXPECT_FALSE(extra1.QuickBarOpen());
    EXPECT_FALSE(button->isChecked());

    // A wrong operator password keeps the bar closed.
    UsePasswords(window.station().Context(), false);
    prompter_.TypeNext("ahven");
    button->click();
    EXPECT_EQ(window.QuickBar(), nullptr);
    EXPECT_FALSE(button->isChecked());
}

}  // namespace
