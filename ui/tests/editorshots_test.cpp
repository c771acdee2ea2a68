// The mask editor, the tripwire editor and the tripwire chart under a virtual X server: each
// screenshot (kept beside the programs) shows the window's content, not an empty frame. The
// editors show a grey last picture with the painted mask or the drawn line in pure red; the
// chart shows its two cameras' bars in their series colours.
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QImage>
#include <QStandardPaths>

#include "testing/peerprocess.h"
#include "testing/sourcedir.h"
#include "ui/tests/shotpixels.h"
#include "ui/tests/virtualdisplay.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vdl::ui::testkit::CountColour;

struct Expect {
    QColor colour;
    int at_least;  // pixels
    const char* what;
};

struct ShotCase {
    const char* window;  // the shot program's argument
    const char* png;
    std::vector<Expect> expected;
};

const QColor kGrey(128, 128, 128);

TEST(EditorShots, UnderXvfb) {
    if (QStandardPaths::findExecutable("Xvfb").isEmpty())
        GTEST_SKIP() << "Xvfb is not installed: no screenshots";
    const std::vector<ShotCase> cases = {
        // A 64 x 32 block masked by brush 32, on a 320 x 240 picture.
        {"mask", "mask_editor.png",
         {{QColor(255, 0, 0), 64 * 32 * 9 / 10, "masked block"},
          {kGrey, 320 * 240 / 2, "last picture"}}},
        // One line 280 pixels long and 5 wide.
        {"tripwire", "tripwire_editor.png",
         {{QColor(255, 0, 0), 280 * 5 * 9 / 10, "tripwire"},
          {kGrey, 320 * 240 / 2, "last picture"}}},
        // Portti's 20 crossings a green bar, Piha's 10 a blue one about half as high (the
        // legend's coloured names alone stay far below these counts).
        {"tripanal", "trip_analysis.png",
         {{QColor(0, 255, 0), 3000, "first camera's bar"},
          {QColor(0, 0, 255), 1500, "second camera's bar"}}},
    };
    const fs::path bin = fs::path(VARDOLIN_BINARY).parent_path();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        vdl::ui::testkit::VirtualDisplay xvfb(500);
        if (!xvfb.Up()) GTEST_SKIP() << "Xvfb did not come up on " << xvfb.Name();
        vdl::testing::PeerProcess shown(
            (bin / "editor_shots").string(), {c.window},
            vdl::testing::PeerOptions{
                .environment = {"DISPLAY=" + xvfb.Name(), "QT_QPA_PLATFORM=xcb",
                                "LSAN_OPTIONS=suppressions=" + vdl::testing::SourceDir() + "/scripts/lsan.supp"}});
        ASSERT_TRUE(shown.Started());
        const fs::path png = bin / c.png;
        std::vector<int> counts(c.expected.size());
        for (int attempt = 0; attempt < 60; ++attempt) {
            const QImage shot = xvfb.Grab(png);
            ASSERT_FALSE(shot.isNull());
            bool all = true;
            for (std::size_t i = 0; i < c.expected.size(); ++i) {
                counts[i] = CountColour(shot, c.expected[i].colour, 10);
                all = all && counts[i] >= c.expected[i].at_least;
            }
            if (all) break;
            std::this_thread::sleep_for(1s);
        }
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_GE(counts[i], c.expected[i].at_least)
                << c.expected[i].what << ": see " << png;
        shown.Kill();
    }
}

}  // namespace
