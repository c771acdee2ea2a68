// The recordings tab under a virtual X server and openbox: the screenshot (kept beside the
// programs as recordings_tab.png) shows the eight recordings' thumbnails in their colour.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include <QImage>
#include <QStandardPaths>

#include "testing/peerprocess.h"
#include "testing/sourcedir.h"
#include "testing/temphome.h"
#include "ui/tests/shotpixels.h"
#include "ui/tests/shots/recordingsshotcolour.h"
#include "ui/tests/virtualdisplay.h"

namespace {

namespace fs = std::filesystem;

class RecordingsTabShot : public vdl::testing::TempHome {};

TEST_F(RecordingsTabShot, ThumbnailsUnderXvfbAndOpenbox) {
    for (const char* program : {"Xvfb", "openbox"}) {
        if (QStandardPaths::findExecutable(program).isEmpty())
            GTEST_SKIP() << program << " is not installed: no screenshot";
    }
    vdl::ui::testkit::VirtualDisplay xvfb;
    if (!xvfb.Up()) GTEST_SKIP() << "Xvfb did not come up on " << xvfb.Name();
    const std::string display = "DISPLAY=" + xvfb.Name();
    vdl::testing::PeerProcess openbox("openbox", {}, vdl::testing::PeerOptions{.environment = {display}});
    ASSERT_TRUE(openbox.Started());
    const fs::path bin = fs::path(VARDOLIN_BINARY).parent_path();
    vdl::testing::PeerProcess shot(
        (bin / "recordings_tab_shot").string(), {},
        vdl::testing::PeerOptions{
            .output = vdl::testing::PeerOutput::kCapture,
            .environment = {display, "QT_QPA_PLATFORM=xcb", "VARDOLIN_HOME=" + Home().string(),
                            "LSAN_OPTIONS=suppressions=" + vdl::testing::SourceDir() + "/scripts/lsan.supp"}});
    ASSERT_TRUE(shot.Started());

    // Eight thumbnails of 70 × 52 pixels: well over 20,000 pixels of the colour once all are
    // in; icons alone show none of it.
    const fs::path png = bin / "recordings_tab.png";
    const auto colour_count = [](const QImage& image) {
        return vdl::ui::testkit::CountColour(image, vdl::ui::testkit::kRecordingsShotColour, 12);
    };
    // The thumbnails come from a scan off the window's thread: each that lands repaints the tab.
    const QImage image = xvfb.GrabWhenPainted(
        shot, png, [&](const QImage& grabbed) { return colour_count(grabbed) > 20000; });
    ASSERT_FALSE(image.isNull()) << "the window never reported a paint";
    const int count = colour_count(image);
    EXPECT_GT(count, 20000) << "the recordings' thumbnails; see " << png;
    shot.Kill();
    openbox.Kill();
}

}  // namespace
