/*
 * Checks the text rules behind the version check, the mailing list mail and the tray icon by
 * calling the functions directly on strings and numbers, with no server involved. The version
 * cases first reduce the built-in stamp to its digits and then compare replies with it, by
 * calendar date where both are dates and as digit strings otherwise. The mail and tray cases
 * compare finished texts exactly, so a change of wording or line ending shows up here.
 */
#include "engine/version/versionrule.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/contact/mailinglistmessage.h"
#include "engine/tray/traytip.h"

namespace {

using vdl::engine::CompareVersionReply;
using vdl::engine::VersionResult;

TEST(VersionRule, RepliesAgainstTheStamp) {
    const std::string stamp(vdl::engine::StampDigits(vdl::engine::kVersionStamp));
    // The rows below are chosen around this date, so another stamp stops the test before they are
    // compared.
    ASSERT_EQ(stamp, "20122007");
    struct Case {
        std::string reply;
        VersionResult want;
    };
    // Only as many leading characters as the stamp has are judged, so " uusi versio" is ignored
    // while the x in "2012200x" fails. Shorter replies such as "1234" and "" are not newer. As
    // dates, "01012008" becomes 20080101, which is above 20071220. The last row is all nines but
    // one byte over the limit, so its size alone makes it fail.
    const Case cases[] = {
        {"21122007 uusi versio", VersionResult::kNewer},
        // A later year with a smaller number: the date decides, not the integer.
        {"01012008", VersionResult::kNewer},
        {"19122007", VersionResult::kNotNewer},
        {"20122007", VersionResult::kNotNewer},
        {"31121999\r\nvanha", VersionResult::kNotNewer},
        {"1234", VersionResult::kNotNewer},
        {"", VersionResult::kNotNewer},
        {"abcdefgh", VersionResult::kFailed},
        {"2012200x", VersionResult::kFailed},
        {" 20122008", VersionResult::kFailed},
        {"-1122007", VersionResult::kFailed},
        // Not a date: digit strings of the stamp's length, never integers.
        {"99999999", VersionResult::kNewer},
        {"00000001", VersionResult::kNotNewer},
        {std::string(vdl::engine::kMaxVersionReplyBytes + 1, '9'), VersionResult::kFailed},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompareVersionReply(c.reply, stamp), c.want) << c.reply.substr(0, 20);
}

TEST(VersionRule, OtherStampsCompareAsDigitStrings) {
    // Twenty nines do not fit in a 64-bit integer, so the digits are compared as text; the x is
    // the 21st character and lies beyond the stamp's length.
    EXPECT_EQ(CompareVersionReply("99999999999999999999x", "12345678901234567890"),
              VersionResult::kNewer);
    EXPECT_EQ(CompareVersionReply("12345678901234567889", "12345678901234567890"),
              VersionResult::kNotNewer);
    EXPECT_EQ(CompareVersionReply("0120", "0119"), VersionResult::kNewer);
    // The leading letter is dropped and the 24 digits are cut to the first 20.
    EXPECT_EQ(vdl::engine::StampDigits("Z123456789012345678901234"), "12345678901234567890");
    // The date is turned into yyyymmdd, so comparing the numbers orders the dates. An impossible
    // date gives -1: 2007 has no 29 February, and day 00 does not exist.
    EXPECT_EQ(vdl::engine::DdmmyyyyOrdinal("29022008"), 20080229);
    EXPECT_EQ(vdl::engine::DdmmyyyyOrdinal("29022007"), -1);
    EXPECT_EQ(vdl::engine::DdmmyyyyOrdinal("00012008"), -1);
}

TEST(MailingListMessage, AddressChecks) {
    using vdl::engine::MailAddressProblem;
    EXPECT_EQ(MailAddressProblem(""), "Anna sähköpostiosoitteesi");
    // The address is placed in the From and Reply-To lines, where a line break would begin another
    // header.
    for (const char* bad : {"matti.example.fi", "matti@example.fi\r\nBcc: x@y", "a@b\nc",
                            "<a@b>", "a@b>", "a@b\t", "a\x7f@b"})
        EXPECT_EQ(MailAddressProblem(bad), "Anna oikea sähköpostiosoite") << bad;
    EXPECT_FALSE(MailAddressProblem("matti.meikalainen@example.fi"));
}

TEST(MailingListMessage, SubjectsHeadersAndBody) {
    using vdl::engine::MailingListKind;
    // The carriage return at the end of "toka\r" is removed, so the line ends in one CRLF, and a
    // blank line closes the body.
    EXPECT_EQ(vdl::engine::MailingListMessage(MailingListKind::kComment, "a@b.fi", "list@m.fi",
                                              {"eka", "toka\r"}),
              "Subject: VDLPROMSG Comment\r\nFrom: a@b.fi\r\nReply-To: a@b.fi\r\n"
              "To: list@m.fi\r\nContent-Type: text/plain; charset=UTF-8\r\n\r\n"
              "eka\r\ntoka\r\n\r\n");
    EXPECT_EQ(vdl::engine::MailingListSubject(MailingListKind::kJoin), "VDLPROMSG Subscribe");
    EXPECT_EQ(vdl::engine::MailingListSubject(MailingListKind::kLeave), "VDLPROMSG UnSubscribe");
}

// Zero running cameras selects the stopped text and image. With 3, the count goes straight before
// the word, with no space.
TEST(TrayTip, TipAndImageByRunningCameras) {
    EXPECT_EQ(vdl::engine::TrayTip(0), "Vardolin : Kamerat pysäytetty");
    EXPECT_EQ(vdl::engine::TrayTip(3), "Vardolin : 3kamerat päällä");
    EXPECT_EQ(vdl::engine::TrayImage(0), vdl::engine::kTrayImageStopped);
    EXPECT_EQ(vdl::engine::TrayImage(2), vdl::engine::kTrayImageRunning);
}

}  // namespace
