/*
 * Pins the byte layout of a camera model record: setters fill a zeroed record, and its 18220-byte
 * image is compared with one built from zeros plus patches at fixed offsets. Comparing the whole
 * image, not just the patched places, also shows a setter that spills into a neighbouring field.
 * Numbered access is then held against named access, and out-of-range numbers against an untouched
 * image. The expected offsets are plain numbers, so a field moved in the record class has to fail
 * here.
 */
#include "engine/models/tcameradefinition.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "testing/golden.h"

namespace {

using vdl::engine::tcameradefinition;
using vdl::engine::textrafunctionrec;
using vdl::testing::ImageOf;
using vdl::testing::TextPatch;
using vdl::testing::U16Patch;

// With no patches the expected image is zeros alone, so this fixes both the record's size and its
// starting content. The later tests build on it: a byte left unset by the constructor would break
// their comparisons too.
TEST(tcameradefinition, ANewModelIsAllZero) {
    const tcameradefinition m;
    EXPECT_BYTES_EQ(m.bytes, ImageOf(18220, {}));
    EXPECT_FALSE(m.HasPtz());
}

TEST(tcameradefinition, FieldsSitAtTheirOffsets) {
    tcameradefinition m;
    m.SetTypeName("Axis 2100");
    m.SetSnapshotPath("axis-cgi/jpg/image.cgi");
    m.SetStreamPath("axis-cgi/mjpg/video.cgi");
    m.SetHomePagePath("index.html");
    m.SetConfigPagePath("admin");
    m.SetVariableSize(true);
    m.SetSmallSizePart("?s");
    m.SetMediumSizePart("?m");
    m.SetLargeSizePart("?l");
    m.SetVariableQuality(true);
    m.SetLowQualityPart("&q=l");
    m.SetNormalQualityPart("&q=n");
    m.SetHighQualityPart("&q=h");
    m.SetPtzLeft("L");
    m.SetPtzRight("R");
    m.SetPtzUp("U");
    m.SetPtzDown("D");
    m.SetPtzHome("H");
    m.SetPtzZoomIn("ZI");
    m.SetPtzZoomOut("ZO");
    m.SetPtzFocusNear("FN");
    m.SetPtzFocusFar("FF");
    m.SetPtzFocusAuto("FA");
    m.SetChannelTemplate("ch=#");
    m.SetPresetTemplate("goto=!&n=%");
    m.SetPresetCount(200);
    // 0x0140 needs both bytes of its field, and so does 0x0203 below; storing one byte or swapping
    // the two would show.
    m.SetChannelCount(0x0140);
    m.SetClickStyle(0x0203);
    m.SetConnectionType(27);
    m.SetMultiChannel(true);
    m.SetUseDigest(true);
    textrafunctionrec first;
    first.SetEnabled(true);
    first.SetName("Valo");
    textrafunctionrec last;
    last.SetUrl("http://x/ö");
    // Functions count from 1: number n starts at 5900 + (n - 1) * 770. Number 16 therefore starts
    // at 17450, and its address text at 17964 takes the last 256 bytes of the record.
    m.SetExtraFunction(1, first);
    m.SetExtraFunction(16, last);

    // A text takes 256 bytes, a length byte and room for 255 characters, which is why most text
    // offsets step by 256. The one-byte flags at 1280 and 2049 each push the texts after them one
    // byte further. The "ö" is stored as the single byte F6 and has to come back as it was given.
    EXPECT_BYTES_EQ(m.bytes, ImageOf(18220, {TextPatch(0, "Axis 2100"),
                                             TextPatch(256, "axis-cgi/jpg/image.cgi"),
                                             TextPatch(512, "axis-cgi/mjpg/video.cgi"),
                                             TextPatch(768, "index.html"),
                                             TextPatch(1024, "admin"),
                                             {1280, {1}},
                                             TextPatch(1281, "?s"),
                                             TextPatch(1537, "?m"),
                                             TextPatch(1793, "?l"),
                                             {2049, {1}},
                                             TextPatch(2050, "&q=l"),
                                             TextPatch(2306, "&q=n"),
                                             TextPatch(2562, "&q=h"),
                                             TextPatch(2818, "L"),
                                             TextPatch(3074, "R"),
                                             TextPatch(3330, "U"),
                                             TextPatch(3586, "D"),
                                             TextPatch(3842, "H"),
                                             TextPatch(4098, "ZI"),
                                             TextPatch(4354, "ZO"),
                                             TextPatch(4610, "FN"),
                                             TextPatch(4866, "FF"),
                                             TextPatch(5122, "FA"),
                                             TextPatch(5378, "ch=#"),
                                             TextPatch(5634, "goto=!&n=%"),
                                             {5890, {200}},
                                             U16Patch(5892, 0x0140),
                                             U16Patch(5894, 0x0203),
                                             U16Patch(5896, 27),
                                             {5898, {1, 1}},
                                             {5900, {1}},
                                             TextPatch(5901, "Valo"),
                                             TextPatch(5900 + 15 * 770 + 514, "http://x/\xF6")}));
    EXPECT_TRUE(m.HasPtz());
    EXPECT_EQ(m.ExtraFunction(16).Url(), "http://x/ö");
}

TEST(tcameradefinition, PtzNumbersFollowTheStoredOrder) {
    using Getter = std::function<std::string(const tcameradefinition&)>;
    // The order of this list is the rule under test: number n must reach the same text as the n-th
    // getter here. It needs at least kPtzCount entries, since the loop indexes it without a check.
    const std::vector<Getter> named = {
        &tcameradefinition::PtzLeft,     &tcameradefinition::PtzRight,
        &tcameradefinition::PtzUp,       &tcameradefinition::PtzDown,
        &tcameradefinition::PtzHome,     &tcameradefinition::PtzZoomIn,
        &tcameradefinition::PtzZoomOut,  &tcameradefinition::PtzFocusNear,
        &tcameradefinition::PtzFocusFar, &tcameradefinition::PtzFocusAuto,
    };
    for (int n = 1; n <= tcameradefinition::kPtzCount; ++n) {
        // A fresh model each round keeps a text from an earlier number from hiding a wrong slot.
        tcameradefinition m;
        m.SetPtz(n, "p" + std::to_string(n));
        EXPECT_EQ(named[static_cast<std::size_t>(n - 1)](m), "p" + std::to_string(n)) << n;
        EXPECT_EQ(m.Ptz(n), "p" + std::to_string(n));
    }
}

TEST(tcameradefinition, OutOfRangeNumbersAndTheUnusedByteTouchNothing) {
    tcameradefinition m;
    m.bytes[5891] = 0xAB;  // the unused byte is carried through as read
    textrafunctionrec e;
    e.SetEnabled(true);
    e.SetUrl("x");
    // Without a range check these would hit real bytes: function 0 would start at 5130, inside the
    // focus texts, and 17 at 18220, just past the record. Likewise PTZ number 0 would land on the
    // high quality text at 2562 and 11 on the channel template at 5378.
    m.SetExtraFunction(0, e);
    m.SetExtraFunction(17, e);
    m.SetPtz(0, "x");
    m.SetPtz(11, "x");
    m.SetPresetCount(1);
    m.SetChannelCount(4);
    // 0xAB survives between its two neighbours, so the preset count must be written as one byte.
    // The 4 right after it shows that the channel count keeps its low byte first.
    EXPECT_BYTES_EQ(m.bytes, ImageOf(18220, {{5890, {1, 0xAB, 4}}}));
    EXPECT_FALSE(m.ExtraFunction(17).Enabled());
    EXPECT_EQ(m.Ptz(11), "");
}

}  // namespace
