// The mask editor, the tripwire editor and the tripwire chart under a virtual X server: each
// screenshot (kept beside the programs) shows the window's content, not an empty frame. The
// editors show a grey last picture with the painted mask or the drawn line in pure red; the
// chart shows its two cameras' bars in their series colours.
#include <filesystem>
#include <string>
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
        vdl::ui::testkit::VirtualDisplay xvfb;
        if (!xvfb.Up()) GTEST_SKIP() << "Xvfb did not come up on " << xvfb.Name();
        vdl::testing::PeerProcess shown(
            (bin / "editor_shots").string(), {c.window},
            vdl::testing::PeerOptions{
                .output = vdl::testing::PeerOutput::kCapture,
                .environment = {"DISPLAY=" + xvfb.Name(), "QT_QPA_PLATFORM=xcb",
                                "LSAN_OPTIONS=suppressions=" + vdl::testing::SourceDir() + "/scripts/lsan.supp"}});
        ASSERT_TRUE(shown.Started());
        const fs::path png = bin / c.png;
        const auto all_there = [&](const QImage& image) {
            for (const auto& e : c.expected)
                if (CountColour(image, e.colour, 10) < e.at_least) return false;
            return true;
        };
        const QImage shot = xvfb.GrabWhenPainted(shown, png, all_there);
        ASSERT_FALSE(shot.isNull()) << "the window never reported a paint";
        for (const auto& e : c.expected)
            EXPECT_GE(CountColour(shot, e.colour, 10), e.at_least) << e.what << ": see " << png;
        shown.Kill();
    }
}

}  // namespace
