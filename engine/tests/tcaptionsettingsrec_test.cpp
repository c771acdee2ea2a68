/*
 * Checks the 312-byte caption settings record in two ways: from zero, where a filled record must
 * equal an expected image, and from a 0xEE background, where bytes outside the fields must survive
 * the setters. The second way finds what the first cannot, a setter that writes zeros into
 * padding.
 */
#include "engine/settings/tcaptionsettingsrec.h"

#include <gtest/gtest.h>

#include "testing/golden.h"

namespace {

using vdl::engine::tcaptionsettingsrec;
using namespace vdl::testing;

// Gives each field a non-zero value, so one that is not stored differs from the zero background.
tcaptionsettingsrec Filled() {
    tcaptionsettingsrec r;
    r.SetCaptionOn(true);
    r.SetTemplate("<CAMNAME> <SHORTDATE> ä");
    r.SetFontName("DejaVu Sans");
    r.SetFontColor(0x00112233);
    r.SetFontSize(14);
    r.SetFontStyle(tcaptionsettingsrec::kBold | tcaptionsettingsrec::kUnderline);
    r.SetWriteToLastPic(true);
    r.SetTransparent(true);
    r.SetBackgroundColor(0x00445566);
    r.SetBottom(true);
    r.SetPlacement(tcaptionsettingsrec::kCentre);
    return r;
}

// Style bits share one byte: bold and underline together give the 5 at 298. The "ä" of the
// template takes one byte, E4, and the getter turns it back.
TEST(Tcaptionsettingsrec, GoldenBytes) {
    const auto want = ImageOf(312, {
                                       {0, {1}},
                                       TextPatch(1, "<CAMNAME> <SHORTDATE> \xE4"),
                                       TextPatch(257, "DejaVu Sans"),
                                       I32Patch(292, 0x00112233),
                                       U16Patch(296, 14),
                                       {298, {5}},
                                       {299, {1}},
                                       {300, {1}},
                                       I32Patch(304, 0x00445566),
                                       {308, {1}},
                                       {309, {2}},
                                   });
    const tcaptionsettingsrec r = Filled();
    EXPECT_BYTES_EQ(r.bytes, want);
    EXPECT_EQ(r.Template(), "<CAMNAME> <SHORTDATE> ä");
    EXPECT_EQ(r.FontName(), "DejaVu Sans");
    EXPECT_EQ(r.FontSize(), 14);
    EXPECT_EQ(r.Placement(), tcaptionsettingsrec::kCentre);
}

TEST(Tcaptionsettingsrec, PaddingBytesAreKeptAndTextsCutToTheirRoom) {
    tcaptionsettingsrec r;
    r.bytes.fill(0xEE);
    r.SetCaptionOn(true);
    r.SetTemplate("t");
    r.SetFontName("x");
    r.SetFontColor(1);
    r.SetFontSize(9);
    r.SetFontStyle(0);
    r.SetWriteToLastPic(false);
    r.SetTransparent(false);
    r.SetBackgroundColor(2);
    r.SetBottom(false);
    r.SetPlacement(tcaptionsettingsrec::kRight);
    // These are the gaps after the font name (290-291), before the background colour (301-303) and
    // at the record's end (310-311).
    for (std::size_t off : {290u, 291u, 301u, 302u, 303u, 310u, 311u})
        EXPECT_EQ(r.bytes[off], 0xEE) << off;

    // A 40-character font name is cut to its 32 characters and leaves the colour alone.
    r.SetFontName(std::string(40, 'F'));
    // The name's length byte is at 257 and its characters end at 289. Uncut, 40 characters would
    // run to 297, over the colour at 292 and the size at 296.
    EXPECT_EQ(r.bytes[257], 32);
    EXPECT_EQ(r.FontName(), std::string(32, 'F'));
    EXPECT_EQ(r.FontColor(), 1);
}

}  // namespace
