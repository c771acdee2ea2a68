/*
 * Checks a fixed-size settings record against its exact byte layout. Each layout test fills a
 * record through its setters, builds the expected image as a list of patches by offset, and
 * compares the two whole, so a stray write anywhere fails as surely as a missing one. The getters
 * are then checked on the same bytes, since the record's state is its byte array. The remaining
 * tests pin the edges: indexes outside the range, damaged length bytes, bytes that belong to no
 * field, and old text left behind a shorter one.
 */
#include "engine/camera/twebcamsettings.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/golden.h"

namespace {

using vdl::engine::textrafunctionrec;
using vdl::engine::twebcamsettings;
using vdl::testing::I32Patch;
using vdl::testing::ImageOf;
using vdl::testing::Patch;
using vdl::testing::TextPatch;
using vdl::testing::U16Patch;

// The full record length, trailing bytes included: the last named field set below sits at 19645,
// yet the image runs on to offset 19735.
constexpr std::size_t kSize = 19736;

TEST(twebcamsettings, DefaultImageIsZeroButNameRefreshEnabledAndMotionMode) {
    const auto r = twebcamsettings::DefaultSettings("Cam004");
    // Only these patches may differ from zero. The name takes a length byte and then its
    // characters, so "Cam004" puts 6 at offset 0 and the letters at 1 to 6.
    const auto want =
        ImageOf(kSize, {TextPatch(0, "Cam004"), I32Patch(3332, 5), {3336, {1}}, {4626, {254}}});
    EXPECT_BYTES_EQ(r.bytes, want);
    EXPECT_EQ(r.Name(), "Cam004");
    EXPECT_EQ(r.Refresh(), 5);
    EXPECT_TRUE(r.Enabled());
    // 254 must come back as an unsigned byte; read as a signed one it would be -2.
    EXPECT_EQ(r.RecordMode(), 254);
}

// Every field set to a value of its own: a wrong offset or width shows as a byte difference.
TEST(twebcamsettings, EveryFieldSitsAtItsOffset) {
    twebcamsettings r;
    r.SetName("Piha");
    r.SetPortMotionStartText("ALKU");
    r.SetAddress("10.0.0.5:8080");
    r.SetPortMotionStopText("LOPPU");
    r.SetSnapshotPath("snap.jpg");
    // Presets count from 1 and take 32 bytes each, but they don't lie in one run. They come in
    // fours at 640, 896, 1153 and 1409, with paths and size parts between the groups, so one base
    // plus a stride would put p5 at 768, where the stream path lives.
    for (int n = 1; n <= 16; ++n) r.SetPreset(n, "p" + std::to_string(n));
    r.SetStreamPath("video.mjpg");
    r.SetVariableSize(true);
    r.SetSmallSizePart("&s=1");
    r.SetMediumSizePart("&s=2");
    r.SetLargeSizePart("&s=3");
    r.SetVariableQuality(true);
    r.SetLowQualityPart("&q=1");
    r.SetNormalQualityPart("&q=2");
    r.SetHighQualityPart("&q=3");
    r.SetHomePagePath("index.html");
    r.SetConfigPagePath("setup.html");
    r.SetDescription("Pihakamera");
    // A negative value shows that all four bytes are written and that the sign survives.
    r.SetRefresh(-250);
    r.SetEnabled(true);
    r.SetUseLogin(true);
    // The caller passes UTF-8, while the record holds one byte per character: ä becomes E4 and ö
    // becomes F6. The 11 bytes of this literal are therefore stored as 8, and the length byte
    // counts the stored ones.
    r.SetLoginUser("käyttäjä");
    r.SetPatrolScheduleName("yö");
    r.SetLoginPassword("salasana");
    r.SetFtpFileName("kuva.jpg");
    r.SetDataFolder("/srv/data");
    r.SetAlarmFtpFileName("halytys.jpg");
    r.SetSourceKind(2);
    r.SetRecordMode(253);
    // Categories are one byte each, with number k at 4627 + k - 1. The first, a middle one and the
    // last are set: 1 lands at 4627, 57 at 4683, and 255 at 4881, right before the model name at
    // 4882.
    r.SetCategory(1, true);
    r.SetCategory(57, true);
    r.SetCategory(255, true);
    r.SetModelName("Axis 2100");
    r.SetLocation("Etupiha");
    r.SetMotionSettings({3, 6, 18});
    r.SetEnhanceClip(100);
    r.SetEnhanceBlend(20);
    r.SetEnhanceOn(true);
    r.SetDiskLimitOn(true);
    r.SetDiskLimit(-30);
    r.SetFollowSchedule(true);
    r.SetScheduleName("arki");
    r.SetChannelTemplate("&ch=!");
    // The alarm settings are an opaque block here. Marking only its first and last byte is enough
    // to pin both ends: 5936 and 5936 + 1299 = 7235, just below the quality field at 7236.
    std::array<std::uint8_t, twebcamsettings::kAlarmSettingsSize> alarm{};
    alarm.front() = 0xA1;
    alarm.back() = 0xA2;
    r.SetAlarmSettings(alarm);
    r.SetQuality(3);
    r.SetSize(1);
    r.SetChannelCount(4);
    r.SetChannel(2);
    r.SetConnectionType(27);
    r.SetVideoPort(4321);
    r.SetFramePause(60000);
    r.SetPostAlarmSeconds(9000);
    r.SetUseChannelTemplate(true);
    r.SetUseMask(true);
    r.SetUseGlobalAlarmSettings(true);
    // Extra functions are 770-byte records starting at 7271, holding an enabled byte at 0, an
    // open-in-browser byte at 513 and the URL text from 514. Setting different flags in the first
    // and the sixteenth checks both the inner offsets and the stride: the last starts at 7271 + 15
    // * 770 = 18821.
    textrafunctionrec first;
    first.SetEnabled(true);
    first.SetUrl("a");
    textrafunctionrec last;
    last.SetOpenInBrowser(true);
    last.SetUrl("z");
    r.SetExtraFunction(1, first);
    r.SetExtraFunction(16, last);
    r.SetFtpInterval(30);
    r.SetPatrolInterval(10);
    r.SetPatrolPresets(3600);
    r.SetPortModePort(5000);
    r.SetPortMode(1);
    r.SetFtpPreset(7);
    r.SetPatrolMoveDelay(60);
    r.SetPatrolPauseOnMotion(1);
    // The eleven switches from here to the tripwire count fill consecutive bytes, 19624 to 19634.
    // The byte at 19635 stays unused so that the 16-bit interval after them starts at an even
    // offset.
    r.SetTurn(true);
    r.SetPeriodicFtp(true);
    r.SetFixedFtpName(true);
    r.SetFtpOnAlarm(true);
    r.SetFixedAlarmFtpName(true);
    r.SetNoRecordWhilePatrolMoves(true);
    r.SetPatrolBySchedule(true);
    r.SetMonitorWithoutMotion(true);
    r.SetRandomPatrol(true);
    r.SetTripwireAsMotion(true);
    r.SetCountTripwire(true);
    // The largest 16-bit value, which must read back as 65535 and not as -1.
    r.SetPortModeInterval(65535);
    r.SetPreAlarmSeconds(9000);
    r.SetClickStyle(99);
    // This port is a 16-bit field, unlike the video port and the port mode port, which take four
    // bytes each.
    r.SetControlPort(554);
    r.SetUseDigest(true);

    // Patches are in offset order. Offsets not listed are expected to be zero, which covers the
    // gaps between fields as well as the unused tail of each text.
    auto want = ImageOf(kSize, {TextPatch(0, "Piha"),
                                TextPatch(128, "ALKU"),
                                TextPatch(256, "10.0.0.5:8080"),
                                TextPatch(384, "LOPPU"),
                                TextPatch(512, "snap.jpg"),
                                TextPatch(640, "p1"),
                                TextPatch(672, "p2"),
                                TextPatch(704, "p3"),
                                TextPatch(736, "p4"),
                                TextPatch(768, "video.mjpg"),
                                TextPatch(896, "p5"),
                                TextPatch(928, "p6"),
                                TextPatch(960, "p7"),
                                TextPatch(992, "p8"),
                                {1024, {1}},
                                TextPatch(1025, "&s=1"),
                                TextPatch(1153, "p9"),
                                TextPatch(1185, "p10"),
                                TextPatch(1217, "p11"),
                                TextPatch(1249, "p12"),
                                TextPatch(1281, "&s=2"),
                                TextPatch(1409, "p13"),
                                TextPatch(1441, "p14"),
                                TextPatch(1473, "p15"),
                                TextPatch(1505, "p16"),
                                TextPatch(1537, "&s=3"),
                                {1793, {1}},
                                TextPatch(1794, "&q=1"),
                                TextPatch(2050, "&q=2"),
                                TextPatch(2306, "&q=3"),
                                TextPatch(2562, "index.html"),
                                TextPatch(2818, "setup.html"),
                                TextPatch(3074, "Pihakamera"),
                                I32Patch(3332, -250),
                                {3336, {1, 1}},
                                TextPatch(3338, "k\xE4ytt\xE4j\xE4"),
                                TextPatch(3466, "y\xF6"),
                                TextPatch(3594, "salasana"),
                                TextPatch(3851, "kuva.jpg"),
                                TextPatch(4107, "/srv/data"),
                                TextPatch(4363, "halytys.jpg"),
                                {4625, {2, 253, 1}},
                                {4627 + 56, {1}},
                                {4627 + 254, {1}},
                                TextPatch(4882, "Axis 2100"),
                                TextPatch(5138, "Etupiha"),
                                I32Patch(5396, 3),
                                I32Patch(5400, 6),
                                I32Patch(5404, 18),
                                U16Patch(5408, 100),
                                U16Patch(5410, 20),
                                {5413, {1, 1}},
                                I32Patch(5416, -30),
                                {5420, {1}},
                                TextPatch(5421, "arki"),
                                TextPatch(5677, "&ch=!"),
                                {5936, {0xA1}},
                                {5936 + 1299, {0xA2}},
                                I32Patch(7236, 3),
                                I32Patch(7240, 1),
                                I32Patch(7244, 4),
                                I32Patch(7248, 2),
                                I32Patch(7252, 27),
                                I32Patch(7256, 4321),
                                I32Patch(7260, 60000),
                                I32Patch(7264, 9000),
                                {7268, {1, 1, 1}},
                                {7271, {1}},
                                TextPatch(7271 + 514, "a"),
                                {7271 + 15 * 770 + 513, {1}},
                                TextPatch(7271 + 15 * 770 + 514, "z"),
                                I32Patch(19592, 30),
                                I32Patch(19596, 10),
                                I32Patch(19600, 3600),
                                I32Patch(19604, 5000),
                                I32Patch(19608, 1),
                                I32Patch(19612, 7),
                                I32Patch(19616, 60),
                                I32Patch(19620, 1),
                                {19624, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
                                U16Patch(19636, 65535),
                                U16Patch(19638, 9000),
                                {19640, {99}},
                                U16Patch(19642, 554),
                                {19645, {1}}});
    EXPECT_BYTES_EQ(r.bytes, want);

    // And every field reads back what was written.
    EXPECT_EQ(r.LoginUser(), "käyttäjä");
    // Reading turns the single-byte characters back into UTF-8, so the caller gets the same
    // literal it passed in.
    EXPECT_EQ(r.PatrolScheduleName(), "yö");
    for (int n = 1; n <= 16; ++n) EXPECT_EQ(r.Preset(n), "p" + std::to_string(n)) << n;
    EXPECT_EQ(r.MotionSettings(), (std::array<std::int32_t, 3>{3, 6, 18}));
    EXPECT_TRUE(r.Category(57));
    // The neighbour of a category that was set, to show that one call marks one byte.
    EXPECT_FALSE(r.Category(2));
    EXPECT_EQ(r.AlarmSettings()[1299], 0xA2);
    EXPECT_EQ(r.ExtraFunction(1).Url(), "a");
    EXPECT_TRUE(r.ExtraFunction(16).OpenInBrowser());
    EXPECT_EQ(r.DiskLimit(), -30);
    EXPECT_EQ(r.PortModeInterval(), 65535);
    EXPECT_EQ(r.ControlPort(), 554);
}

// Presets and extra functions accept 1 to 16, categories 1 to 255. A bad index is ignored on write
// and gives an empty result on read, with no exception expected.
TEST(twebcamsettings, OutOfRangeIndexesReadEmptyAndWriteNothing) {
    twebcamsettings r;
    for (const int n : {0, 17, -1}) {
        r.SetPreset(n, "x");
        EXPECT_EQ(r.Preset(n), "") << n;
        textrafunctionrec e;
        e.SetEnabled(true);
        r.SetExtraFunction(n, e);
        EXPECT_FALSE(r.ExtraFunction(n).Enabled()) << n;
    }
    // These are the two nearest misses. By the offset formula 0 would hit the record mode at 4626,
    // and 256 would hit the model name's length byte at 4882.
    for (const int k : {0, 256}) {
        r.SetCategory(k, true);
        EXPECT_FALSE(r.Category(k)) << k;
    }
    // The getters alone can't show a write that landed in some other field, so the whole image
    // must still be zero.
    EXPECT_BYTES_EQ(r.bytes, ImageOf(kSize, {}));
}

// Bytes of a damaged record: a length byte above the field's room must not pull in the next
// field, and bytes nobody names (padding, reserved) survive a set of every neighbour.
TEST(twebcamsettings, DamagedLengthsClampAndUnnamedBytesSurvive) {
    twebcamsettings r;
    // A non-zero fill makes an overwritten gap visible; on a zeroed record, a setter that cleared
    // its padding would go unnoticed.
    r.bytes.fill(0x41);  // 'A' everywhere, every length byte 65 (within text[127])
    r.bytes[0] = 255;    // Name: text[127]
    r.bytes[640] = 200;  // Preset1: text[31]
    EXPECT_EQ(r.Name().size(), 127u);
    EXPECT_EQ(r.Preset(1).size(), 31u);

    // Offsets between or behind the named fields. For example, the description ends at 3329 and
    // the refresh value starts at 3332, which leaves 3330 and 3331. Adding a field over one of
    // these offsets means updating this list.
    const std::vector<std::size_t> unnamed = {3330, 3331, 3850,  4619,  4623,  4624,  5394,  5412,
                                              5415, 5933, 19591, 19635, 19641, 19644, 19646, 19735};
    // The setters that follow write next to the gaps, mostly with zeros or one-letter texts, so a
    // write that is too wide replaces the 0x41 there.
    r.SetDescription("d");
    r.SetRefresh(1);
    r.SetLoginPassword("p");
    r.SetFtpFileName("f");
    r.SetAlarmFtpFileName("a");
    r.SetSourceKind(1);
    r.SetLocation("l");
    r.SetMotionSettings({0, 0, 0});
    r.SetEnhanceBlend(0);
    r.SetEnhanceOn(false);
    r.SetDiskLimitOn(false);
    r.SetDiskLimit(0);
    r.SetChannelTemplate("c");
    // The sixteenth record is written whole and ends at 19590, so 19591 directly behind it shows
    // whether the copy is one byte too long.
    r.SetExtraFunction(16, textrafunctionrec{});
    r.SetFtpInterval(0);
    r.SetCountTripwire(false);
    r.SetPortModeInterval(0);
    r.SetPreAlarmSeconds(0);
    r.SetClickStyle(0);
    r.SetControlPort(0);
    r.SetUseDigest(false);
    for (const std::size_t off : unnamed) EXPECT_EQ(r.bytes[off], 0x41) << off;
}

// A text setter rewrites the length byte and the new characters without clearing the rest. Two
// records with equal text can thus differ in bytes, so compare texts through the getter.
TEST(twebcamsettings, ShorterTextLeavesTheOldCharactersBehindIt) {
    twebcamsettings r;
    r.SetName("Pihakamera");
    r.SetName("Tie");
    EXPECT_EQ(r.Name(), "Tie");
    EXPECT_EQ(r.bytes[0], 3);
    EXPECT_EQ(r.bytes[4], 'a');  // "Pih[a]kamera": the file format keeps these bytes
}

}  // namespace
