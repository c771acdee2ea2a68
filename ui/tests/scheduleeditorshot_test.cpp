// "Aikataulueditori" under a virtual X server: the screenshot (kept beside the programs as
// schedule_editor.png) shows the week's motion slots in their colour over the right area.
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include <QImage>
#include <QStandardPaths>

#include "testing/peerprocess.h"
#include "testing/sourcedir.h"
#include "ui/schedules/schedulegriddialog.h"
#include "ui/tests/shotpixels.h"
#include "ui/tests/virtualdisplay.h"

namespace {

namespace fs = std::filesystem;

using vdl::ui::testkit::CountColour;

TEST(ScheduleEditorShot, UnderXvfb) {
    if (QStandardPaths::findExecutable("Xvfb").isEmpty())
        GTEST_SKIP() << "Xvfb is not installed: no screenshot";
    vdl::ui::testkit::VirtualDisplay xvfb;
    if (!xvfb.Up()) GTEST_SKIP() << "Xvfb did not come up on " << xvfb.Name();
    const std::string& name = xvfb.Name();
    const fs::path bin = fs::path(VARDOLIN_BINARY).parent_path();
    vdl::testing::PeerProcess editor(
        (bin / "schedule_editor_shot").string(), {},
        vdl::testing::PeerOptions{
            .output = vdl::testing::PeerOutput::kCapture,
            .environment = {"DISPLAY=" + name, "QT_QPA_PLATFORM=xcb",
                            "LSAN_OPTIONS=suppressions=" + vdl::testing::SourceDir() + "/scripts/lsan.supp"}});
    ASSERT_TRUE(editor.Started());

    // 5 days x 20 half-hours of motion; each cell is about 18 x 20 pixels.
    const QColor motion = vdl::ui::CellColour('M');
    const QColor record = vdl::ui::CellColour('R');
    const fs::path png = bin / "schedule_editor.png";
    const QImage shot = xvfb.GrabWhenPainted(editor, png, [&](const QImage& image) {
        return CountColour(image, motion, 6) > 100 * 150 && CountColour(image, record, 6) > 96 * 150;
    });
    ASSERT_FALSE(shot.isNull()) << "the editor never reported a paint";
    const int motion_px = CountColour(shot, motion, 6);
    const int record_px = CountColour(shot, record, 6);
    EXPECT_GT(motion_px, 100 * 150) << "see " << png;
    EXPECT_GT(record_px, 96 * 150) << "see " << png;
    // The weekend has about as many cells as the week's motion slots (96 and 100).
    EXPECT_LT(motion_px, record_px * 2) << "see " << png;
    editor.Kill();
}

}  // namespace
