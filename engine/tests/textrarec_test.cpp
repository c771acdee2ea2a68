/*
 * Checks a 264-byte record holding a folder text at 0 and a window state at 260, for layout and
 * for damaged or overlong text.
 */
#include "engine/settings/textrarec.h"

#include <gtest/gtest.h>

#include "testing/golden.h"

namespace {

using vdl::engine::textrarec;
using vdl::testing::I32Patch;
using vdl::testing::ImageOf;
using vdl::testing::TextPatch;

TEST(textrarec, FieldsSitAtTheirOffsetsAndAFreshRecordIsZero) {
    textrarec r;
    EXPECT_BYTES_EQ(r.bytes, ImageOf(264, {}));
    r.SetCameraBaseFolder("/srv/kamerat/");
    r.SetWindowState(2);
    EXPECT_BYTES_EQ(r.bytes, ImageOf(264, {TextPatch(0, "/srv/kamerat/"), I32Patch(260, 2)}));
}

TEST(textrarec, ADamagedLengthNeverReadsIntoTheWindowState) {
    textrarec r;
    r.SetWindowState(-1);
    r.bytes[0] = 255;
    EXPECT_EQ(r.CameraBaseFolder().size(), 255u);  // all of its room, none of byte 256 onwards
    // Uncut, 300 characters would cover the window state and pass the record's end.
    r.SetCameraBaseFolder(std::string(300, 'a'));
    EXPECT_EQ(r.bytes[0], 255);
    EXPECT_EQ(r.WindowState(), -1);
}

}  // namespace
