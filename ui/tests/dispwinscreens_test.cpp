// A display window stored on the second monitor returns there; with one monitor it stays at its
// stored position. The screens are the offscreen platform's, set from a configuration file in a
// second run of this test program.
#include <gtest/gtest.h>

#include <fstream>

#include <QProcess>

#include "ui/liveview/decodedframes.h"
#include "ui/multicam/displaywindows.h"
#include "ui/multicam/monitors.h"
#include "ui/tests/multicamkit.h"
#include "ui/tests/uicamerafixture.h"

namespace {

using namespace vdl::engine;

// The enabled test starts this same executable again for each screen count, because Qt picks its
// platform and screens when the application starts and a running test can't change them. The
// disabled test does the real checks inside that child. The screen count reaches it through the
// environment, and its verdict comes back as the process exit code, where 0 means every check
// passed.
constexpr const char* kExpectScreens = "VDL_EXPECT_SCREENS";

using vdl::ui::testkit::In;

class DisplayWindowScreens : public vdl::ui::testing::CameraFixture {
  protected:
    // Runs the disabled half below with `screens` offscreen screens of 800 x 600 side by side.
    int RunWithScreens(int screens) {
        const auto config = Temp() / "screens.json";
        {
            // The inner scope closes the stream, so the whole file is on disk before the child
            // reads it.
            std::ofstream out(config);
            out << R"({"synchronousWindowSystemEvents": true, "windowFrameMargins": true, "screens": [)";
            // With two screens, the second is named S1 and starts at x = 800, right where the
            // first ends.
            for (int i = 0; i < screens; ++i)
                out << (i ? "," : "") << R"({"name": "S)" << i << R"(", "x": )" << i * 800
                    << R"(, "y": 0, "width": 800, "height": 600, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1})";
            out << "]}";
        }
        QProcess child;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM",
                   QString::fromStdString("offscreen:configfile=" + config.string()));
        env.insert(kExpectScreens, QString::number(screens));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        // The filter must match the disabled test's name exactly: a filter that selects nothing
        // still exits with 0 and would look like a pass.
        child.start(
            QStringLiteral("/proc/self/exe"),
            {QStringLiteral("--gtest_also_run_disabled_tests"),
             QStringLiteral("--gtest_filter=DisplayWindowScreens.DISABLED_StoredOnMonitorOne")});
        // A child that doesn't start or outlasts two minutes gives -1, a crash -2, so neither can
        // pass for success.
        if (!child.waitForFinished(120000)) return -1;
        return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -2;
    }
};

TEST_F(DisplayWindowScreens, AWindowStoredOnMonitorOneReturnsThereOrStaysPut) {
    EXPECT_EQ(RunWithScreens(2), 0);
    EXPECT_EQ(RunWithScreens(1), 0);
}

TEST_F(DisplayWindowScreens, DISABLED_StoredOnMonitorOne) {
    const int screens = qEnvironmentVariableIntValue(kExpectScreens);
    // An unset variable reads as 0, so running this test directly stops here.
    ASSERT_GT(screens, 0);
    ASSERT_EQ(vdl::ui::MonitorCount(), screens);
    Load({"A"});
    vdl::ui::DecodedFrames decoded;
    vdl::ui::DisplayWindows windows(context_, *manager_, decoded);
    DisplayWindowLayout stored;
    stored.name = "Toinen";
    stored.left = 100;
    stored.top = 80;
    stored.width = 240;
    stored.height = 180;
    stored.monitor = 1;
    windows.RestoreDisplayWindows(EncodeDisplayWindows(In(1, stored)));
    auto* window = windows.Window(1);
    ASSERT_NE(window, nullptr);
    const auto saved = DecodeDisplayWindows(windows.SaveDisplayWindows())[0];
    ASSERT_TRUE(saved);
    if (screens == 2) {
        // The same offset from monitor 1's corner.
        EXPECT_EQ(window->pos(), QPoint(900, 80));
        EXPECT_EQ(vdl::ui::MonitorIndexOfWindow(*window), 1);
        EXPECT_EQ(saved->monitor, 1);
        // Saving writes the desktop position, 800 + 100, and not the stored offset of 100.
        EXPECT_EQ(saved->left, 900);
        // Already there: no second move.
        EXPECT_FALSE(vdl::ui::MoveWindowToMonitor(*window, 1, false));
        EXPECT_TRUE(vdl::ui::MoveWindowToMonitor(*window, 0, false));
        EXPECT_EQ(window->pos(), QPoint(100, 80));
    } else {
        EXPECT_EQ(window->pos(), QPoint(100, 80));
        EXPECT_EQ(saved->monitor, 0);
        // False here means there is no monitor 1; above it meant the window was already there.
        EXPECT_FALSE(vdl::ui::MoveWindowToMonitor(*window, 1, false));
    }
    EXPECT_EQ(window->size(), QSize(240, 180));
    EXPECT_EQ(saved->width, 240);
    EXPECT_EQ(saved->height, 180);
}

}  // namespace
