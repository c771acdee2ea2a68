/*
 * Pins the byte layout of the 1300-byte alarm settings record. The tests set fields through the
 * setters and compare the raw bytes with an image built from patches at fixed offsets, then read
 * some fields back through the getters. The last test passes the record through a camera record,
 * which embeds the same bytes.
 */
#include "alarms/manager/talarmsettingsrec.h"

#include <gtest/gtest.h>

#include "engine/camera/twebcamsettings.h"
#include "testing/golden.h"

namespace {

using vdl::alarms::talarmsettingsrec;
using vdl::testing::I32Patch;
using vdl::testing::ImageOf;
using vdl::testing::TextPatch;
using vdl::testing::U16Patch;

TEST(TalarmsettingsrecTest, DefaultIsAllZeros) {
    const auto rec = talarmsettingsrec::Defaults();
    EXPECT_BYTES_EQ(rec.Bytes(), ImageOf(1300, {}));
    EXPECT_FALSE(rec.NoMotionAlarm());
    EXPECT_EQ(rec.MaxAlarmRate(), 0);
    EXPECT_FALSE(rec.FilterSingleEvents());
}

// Every field at its offset; the editor's texts are Windows-1252 on disk.
TEST(TalarmsettingsrecTest, GoldenBytesOfEveryField) {
    // Each setter gets a non-zero value, so a field written at a wrong offset shows up as a
    // difference in the image.
    talarmsettingsrec rec;
    rec.SetSoundFile("/snd/hälytys.wav");
    rec.SetMailPictureCount(3);
    rec.SetMailPauseMs(1000);
    rec.SetOpenHomePage(true);
    rec.SetNoMotionAlarm(true);
    rec.SetMailRecipients("a@b.fi,c@d.fi");
    rec.SetMailSubject("Liike <CAMNAME>");
    rec.SetHttpRequest("host/x?c=%CAMNUM%");
    rec.SetProgramName("/bin/true");
    rec.SetMaxAlarmRate(-30);
    rec.SetFilterSeconds(10);
    rec.SetLogAlarm(true);
    rec.SetPlaySound(true);
    rec.SetAlarmOnConnectionLost(true);
    rec.SetSelectCamera(true);
    rec.SetSendMail(true);
    rec.SetAttachPicture(true);
    rec.SetCallHttp(true);
    rec.SetFilterSingleEvents(true);
    rec.SetRunProgram(true);
    // Numbers are stored low byte first. The nine flags fill 1288 to 1296, and the last three
    // bytes of the record carry no patch.
    const auto expected = ImageOf(1300, {TextPatch(0, "/snd/h\xE4lytys.wav"),
                                         U16Patch(124, 3),
                                         U16Patch(126, 1000),
                                         {128, {1, 1}},
                                         TextPatch(256, "a@b.fi,c@d.fi"),
                                         TextPatch(512, "Liike <CAMNAME>"),
                                         TextPatch(768, "host/x?c=%CAMNUM%"),
                                         TextPatch(1024, "/bin/true"),
                                         I32Patch(1280, -30),
                                         I32Patch(1284, 10),
                                         {1288, {1, 1, 1, 1, 1, 1, 1, 1, 1}}});
    EXPECT_BYTES_EQ(rec.Bytes(), expected);
    // The single byte E4 on disk must come back as the two-byte UTF-8 letter.
    EXPECT_EQ(rec.SoundFile(), "/snd/hälytys.wav");
    EXPECT_EQ(rec.HttpRequest(), "host/x?c=%CAMNUM%");
}

TEST(TalarmsettingsrecTest, SoundFileIsCutToItsFieldAndDamagedLengthIsClamped) {
    talarmsettingsrec rec;
    rec.SetSoundFile(std::string(200, 'x'));
    // Byte 0 holds the length: 200 characters are cut to 123, which fill bytes 1 to 123.
    EXPECT_EQ(rec.Bytes()[0], 123);
    EXPECT_EQ(rec.Bytes()[124], 0);  // the mail count next to it is untouched
    rec.bytes[256] = 255;            // 255 is the field's room: all of it
    EXPECT_EQ(rec.MailRecipients().size(), 255u);
}

// The camera record carries its own copy at offset 5936.
TEST(TalarmsettingsrecTest, CameraRecordCopyRoundTrips) {
    talarmsettingsrec rec;
    rec.SetMaxAlarmRate(2);
    rec.SetSendMail(true);
    auto cam = vdl::engine::twebcamsettings::DefaultSettings("A");
    cam.SetAlarmSettings(rec.Bytes());
    // The rate sits at 1280 within the record, so its low byte lands at 7216 of the camera record.
    EXPECT_EQ(cam.Bytes()[5936 + 1280], 2);
    EXPECT_EQ(talarmsettingsrec::FromBytes(cam.AlarmSettings()), rec);
}

}  // namespace
