/*
 * Holds the 1560-byte record of extra settings to its layout, its text limits and a start-up rule.
 * Layout is checked by whole images, text limits by marking the byte after each field, and the
 * rule by running it over the 256 values one byte can have. Together they cover normal use,
 * damaged stored lengths and texts that are too long.
 */
#include "engine/settings/textra1rec.h"

#include <gtest/gtest.h>

#include "testing/golden.h"

namespace {

using vdl::engine::textra1rec;
using vdl::testing::I32Patch;
using vdl::testing::ImageOf;
using vdl::testing::TextPatch;

// Besides these the defaults are zero, including the minimum motion brightness at 534, so the
// start-up rule tested last does act on a default record.
TEST(textra1rec, DefaultImage) {
    EXPECT_BYTES_EQ(textra1rec::Defaults().bytes,
                    ImageOf(1560, {{518, {5}}, I32Patch(524, 1), I32Patch(528, 1)}));
}

TEST(textra1rec, FieldsSitAtTheirOffsets) {
    textra1rec r;
    r.SetProxyUser("pu");
    r.SetProxyPassword("pp");
    r.SetQuickBarOpen(true);
    r.SetSchedulerWasOn(true);
    r.SetAlarmsWereOn(true);
    r.SetForceAlarmsOn(true);
    r.SetForceSchedulerOn(true);
    r.SetAviFrameRate(25);
    r.SetUseAdminPassword(true);
    r.SetUseStartupPassword(true);
    r.SetUseOperatorPassword(true);
    r.SetPrintRows(3);
    r.SetPrintColumns(4);
    r.SetThumbnailsHidden(true);
    r.SetMainPanelHidden(true);
    r.SetMotionMinBrightness(9);
    r.SetMultiCameraTab(true);
    r.SetSmtpServer("smtp");
    r.SetSmtpUser("su");
    r.SetMailFrom("from");
    r.SetSmtpPassword("sp");
    r.SetAdminPassword("ap");
    r.SetOperatorPassword("op");
    // The run at 513 is five flags, the frame rate 25 at 518, then three password flags; the run
    // at 532 has the brightness 9 at 534 between flags. The mail texts are 128 bytes apart, the
    // proxy and password texts 256.
    const auto want = ImageOf(1560, {TextPatch(0, "pu"),
                                     TextPatch(256, "pp"),
                                     {513, {1, 1, 1, 1, 1, 25, 1, 1, 1}},
                                     I32Patch(524, 3),
                                     I32Patch(528, 4),
                                     {532, {1, 1, 9, 1}},
                                     TextPatch(536, "smtp"),
                                     TextPatch(664, "su"),
                                     TextPatch(792, "from"),
                                     TextPatch(920, "sp"),
                                     TextPatch(1048, "ap"),
                                     TextPatch(1304, "op")});
    EXPECT_BYTES_EQ(r.bytes, want);
}

TEST(textra1rec, TextFieldsStayInsideTheirRoom) {
    // Every text field with its length byte at 255 and the bytes after it marked: a read gives
    // at most the field's room, and a long write never spills into the next field.
    struct Field {
        std::size_t off;
        std::size_t cap;
        std::string (textra1rec::*get)() const;
        void (textra1rec::*set)(std::string_view);
    };
    // The offset is that of the length byte, and the second number is the most characters that
    // fit. A field thus takes cap + 1 bytes: the mail server starts at 536 with room for 127, so
    // the next field starts at 664.
    const Field fields[] = {
        {0, 255, &textra1rec::ProxyUser, &textra1rec::SetProxyUser},
        {256, 255, &textra1rec::ProxyPassword, &textra1rec::SetProxyPassword},
        {536, 127, &textra1rec::SmtpServer, &textra1rec::SetSmtpServer},
        {664, 127, &textra1rec::SmtpUser, &textra1rec::SetSmtpUser},
        {792, 127, &textra1rec::MailFrom, &textra1rec::SetMailFrom},
        {920, 127, &textra1rec::SmtpPassword, &textra1rec::SetSmtpPassword},
        {1048, 255, &textra1rec::AdminPassword, &textra1rec::SetAdminPassword},
        {1304, 255, &textra1rec::OperatorPassword, &textra1rec::SetOperatorPassword},
    };
    for (const auto& f : fields) {
        textra1rec r;
        r.bytes.fill('x');
        r.bytes[f.off] = 255;
        const std::size_t next = f.off + f.cap + 1;  // first byte after the field
        // The last field ends with the record (1304 + 256 = 1560), so it has no following byte to
        // mark.
        const bool has_next = next < r.bytes.size();
        if (has_next) r.bytes[next] = 'Z';
        // A read that trusted the length 255 in a 127-character field would run on into the 'Z'
        // and come out too long.
        EXPECT_EQ((r.*f.get)(), std::string(f.cap, 'x')) << f.off;
        (r.*f.set)(std::string(400, 'y'));
        EXPECT_EQ(r.bytes[f.off], f.cap) << f.off;
        EXPECT_TRUE(!has_next || r.bytes[next] == 'Z') << f.off;
    }
}

TEST(textra1rec, StartUpRuleReplacesOnlyAZeroMinimumBrightness) {
    for (int stored = 0; stored < 256; ++stored) {
        auto r = textra1rec::Defaults();
        r.SetMotionMinBrightness(static_cast<std::uint8_t>(stored));
        const auto before = r.bytes;
        vdl::engine::ApplyMotionMinBrightnessRule(r);
        EXPECT_EQ(r.MotionMinBrightness(), stored == 0 ? 6 : stored);
        // Puts the stored value back so the whole record can be compared. For 0 the rule has just
        // written 6, and without this step that intended change would fail the comparison.
        r.SetMotionMinBrightness(static_cast<std::uint8_t>(stored));
        EXPECT_EQ(r.bytes, before);  // nothing else changed
    }
}

}  // namespace
