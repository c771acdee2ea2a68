// The request record, the HTTP form's parser and the command words.
#include <gtest/gtest.h>

#include <string>

#include "remote/parseremoterequest.h"
#include "remote/tremoterequestrec.h"
#include "testing/golden.h"

namespace vdl::remote {
namespace {

using vdl::testing::I32Patch;
using vdl::testing::ImageOf;
using vdl::testing::TextPatch;

// Runs request lines through ParseRemoteRequest and checks the record in two ways. The first tests
// compare all 152 bytes with an image built from offset patches, so a moved field or a stray byte
// shows even where no accessor reads it; the later ones go through the accessors. The command
// words are checked against their codes on their own, in both directions.
TEST(RemoteRequestRecord, PingRequestLineGivesTheGoldenRecord) {
    tremoterequestrec rec;
    ASSERT_TRUE(ParseRemoteRequest("GET /kmi_ping?tag=5& HTTP/1.1", rec));
    // kmi_ping gives command 734 at offset 0 and tag=5 becomes a 32-bit integer at offset 60.
    EXPECT_BYTES_EQ(rec.Bytes(), ImageOf(152, {I32Patch(0, 734), I32Patch(60, 5)}));
}

TEST(RemoteRequestRecord, EveryFieldLandsAtItsOffset) {
    tremoterequestrec rec;
    // All values differ, so two swapped fields cannot cancel out. The & before the space is
    // needed, because a pair without its closing & is dropped.
    ASSERT_TRUE(ParseRemoteRequest(
        "GET /kmi_getnextframe?authuser=ann&authpass=pw&clientregid=id7&tag=-2&camnum=3&"
        "starttime=1,5&endtime=2&presetnum=4&mjpfile=a.mjpg&mjppercentage=50&maxwidth=320& "
        "HTTP/1.1",
        rec));
    // The text fields at 8, 25 and 42 lie 17 bytes apart, room for the 16 characters that ids and
    // passwords are cut to. The comma in 1,5 is read as a decimal sign, giving 1.5.
    EXPECT_BYTES_EQ(rec.Bytes(),
                    ImageOf(152, {I32Patch(0, 738), TextPatch(8, "ann"), TextPatch(25, "pw"),
                                  TextPatch(42, "id7"), I32Patch(60, -2), I32Patch(64, 3),
                                  vdl::testing::F64Patch(72, 1.5),
                                  vdl::testing::F64Patch(80, 2.0), I32Patch(88, 4),
                                  TextPatch(92, "a.mjpg"), I32Patch(128, 50),
                                  I32Patch(132, 320)}));
}

TEST(RemoteCommandWords, CodesAndWordsMatchBothWays) {
    int words = 0;
    // The range holds 46 codes; 735 and 736 have no word, which leaves the 44 expected below.
    for (int code = 700; code <= 745; ++code) {
        const auto word = RemoteCommandWord(code);
        if (word.empty()) continue;
        ++words;
        // Two codes sharing one word would fail here, since the way back can give only one of
        // them.
        EXPECT_EQ(RemoteCommandCode(word), code) << word;
    }
    EXPECT_EQ(words, 44);
    EXPECT_TRUE(RemoteCommandWord(735).empty());
    EXPECT_TRUE(RemoteCommandWord(736).empty());
    EXPECT_EQ(RemoteCommandCode("kmi_getmjpegfilelistios"), 745);
    EXPECT_EQ(RemoteCommandCode("kmi_nosuch"), 0);
}

struct ParseCase {
    const char* name;
    std::string text;
    bool ok;
    std::int32_t command;
    std::int32_t camnum;
    std::int32_t maxwidth;
    std::string authpass;
    std::string clientregid;
    double starttime;
    std::string mjpfile;
    // Rows leave this out unless they need a station that writes decimals with a point.
    char separator = ',';
};

TEST(ParseRemoteRequest, Cases) {
    // After ok come command, camnum, maxwidth, authpass, clientregid, starttime and mjpfile. $1F
    // is 1*16+15 = 31. A number that cannot be read leaves the field as it was: 0 after the
    // clearing, or the 3 from an earlier pair. 99999999999 is past the 32-bit limit of 2147483647
    // and counts as unreadable too.
    const ParseCase cases[] = {
        {"mixed case words and names", "GET /KMI_Ping?TAG=5&CamNum=2& HTTP/1.1", true, 734, 2, 0,
         "", "", 0, ""},
        {"last pair without & is dropped", "GET /kmi_getcurrentpic?camnum=2&maxwidth=320", true,
         700, 2, 0, "", "", 0, ""},
        {"password stored lower-cased", "GET /kmi_checkauth?authpass=SeCreT& HTTP/1.1", true, 731,
         0, 0, "secret", "", 0, ""},
        {"number that is no number", "GET /kmi_ping?camnum=abc& HTTP/1.1", true, 734, 0, 0, "",
         "", 0, ""},
        {"good then bad keeps the good", "GET /kmi_ping?camnum=3&camnum=x& HTTP/1.1", true, 734,
         3, 0, "", "", 0, ""},
        {"later pair wins", "GET /kmi_ping?camnum=3&camnum=4& HTTP/1.1", true, 734, 4, 0, "", "",
         0, ""},
        {"hexadecimal after $", "GET /kmi_ping?camnum=$1F&maxwidth=-$10& HTTP/1.1", true, 734, 31,
         -16, "", "", 0, ""},
        {"overflowing number fails", "GET /kmi_ping?camnum=99999999999& HTTP/1.1", true, 734, 0, 0,
         "", "", 0, ""},
        {"id cut to 16", "GET /kmi_ping?clientregid=abcdefghijklmnopqrst& HTTP/1.1", true, 734, 0,
         0, "", "abcdefghijklmnop", 0, ""},
        {"decimal comma on a comma station", "GET /kmi_ping?starttime=45000,25& HTTP/1.1", true,
         734, 0, 0, "", "", 45000.25, ""},
        {"decimal comma on a point station", "GET /kmi_ping?starttime=45000,25& HTTP/1.1", true,
         734, 0, 0, "", "", 0, "", '.'},
        {"decimal point on a comma station", "GET /kmi_ping?starttime=45000.25& HTTP/1.1", true,
         734, 0, 0, "", "", 0, ""},
        {"kmi_ after the ? gives command 0", "GET /x?kmi_ping=1& HTTP/1.1", true, 0, 0, 0, "", "",
         0, ""},
        {"no ? is no request", "GET /kmi_ping HTTP/1.1", false, 0, 0, 0, "", "", 0, ""},
        {"no kmi_ is no request", "GET /index.html?a=b& HTTP/1.1", false, 0, 0, 0, "", "", 0, ""},
        {"unknown word gives 0", "GET /kmi_fly?camnum=1& HTTP/1.1", true, 0, 1, 0, "", "", 0, ""},
        {"no percent-decoding", "GET /kmi_setfilename?mjpfile=a%20b& HTTP/1.1", true, 737, 0, 0,
         "", "", 0, "a%20b"},
        {"bytes above 127 keep their place", "GET /kmi_ping?authpass=\xC4X\xE4& HTTP/1.1", true,
         734, 0, 0, "\xC4x\xE4", "", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tremoterequestrec rec;
        rec.set_tag(99);  // the parser clears the record first
        // Refused lines go through the field checks as well; their rows expect zeros.
        EXPECT_EQ(ParseRemoteRequest(c.text, rec, nullptr, c.separator), c.ok);
        EXPECT_EQ(rec.command(), c.command);
        EXPECT_EQ(rec.camnum(), c.camnum);
        EXPECT_EQ(rec.maxwidth(), c.maxwidth);
        EXPECT_EQ(rec.authpass(), c.authpass);
        EXPECT_EQ(rec.clientregid(), c.clientregid);
        EXPECT_EQ(rec.starttime(), c.starttime);
        EXPECT_EQ(rec.mjpfile(), c.mjpfile);
        // Only the row with TAG=5 is skipped. In the others the 99 must be gone, even when the
        // line is refused.
        if (AsciiLower(c.text).find("tag=") == std::string::npos) {
            EXPECT_EQ(rec.tag(), 0);
        }
    }
}

TEST(ParseRemoteRequest, HandsBackThePasswordAsWritten) {
    tremoterequestrec rec;
    ParsedExtras extras;
    ASSERT_TRUE(ParseRemoteRequest("GET /kmi_checkauth?authpass=MyPassWordIsLong20&", rec, &extras));
    // The 18 characters are cut to 16, losing the 20 at the end; both copies are cut, but only the
    // record's is lower-cased.
    EXPECT_EQ(rec.authpass(), "mypasswordislong");
    EXPECT_EQ(extras.authpass_as_sent, "MyPassWordIsLong");
}

}  // namespace
}  // namespace vdl::remote
