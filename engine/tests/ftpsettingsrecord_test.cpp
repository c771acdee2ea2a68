/*
 * Pins the byte layout of the FTP settings record by filling it through its setters, comparing all
 * its bytes with a hand-built image, then reading text back, once directly and once through a
 * copied image.
 */
#include "engine/settings/ftpsettingsrecord.h"

#include <gtest/gtest.h>

#include "testing/golden.h"

namespace {

using vdl::engine::FtpSettingsRecord;
using vdl::testing::ImageOf;
using vdl::testing::TextPatch;

TEST(FtpSettingsRecord, FieldsSitAtTheirOffsets) {
    FtpSettingsRecord r;
    r.SetServer("ftp.example.com:2121");
    r.SetUser("vahti");
    r.SetPassword("sälä");
    r.SetPeriodicFolder("/kuvat");
    r.SetPassive(true);
    r.SetWriteLog(true);
    r.SetAlarmFolder("hälytykset");
    // Four texts start 256 bytes apart, the two flags take bytes 1024 and 1025, so the last text
    // starts at 1026. Each ä is stored as the single byte E4.
    const auto want = ImageOf(2306, {TextPatch(0, "ftp.example.com:2121"),
                                     TextPatch(256, "vahti"),
                                     TextPatch(512, "s\xE4l\xE4"),
                                     TextPatch(768, "/kuvat"),
                                     {1024, {1, 1}},
                                     TextPatch(1026, "h\xE4lytykset")});
    EXPECT_BYTES_EQ(r.bytes, want);
    // The getter must turn E4 back into the literal's own encoding.
    EXPECT_EQ(r.Password(), "sälä");
    vdl::engine::FtpSettingsImage image;
    image.bytes = r.bytes;
    EXPECT_EQ(FtpSettingsRecord::FromImage(image).AlarmFolder(), "hälytykset");
}

}  // namespace
