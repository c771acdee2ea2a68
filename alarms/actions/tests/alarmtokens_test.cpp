/*
 * Pins down the text helpers behind the alarm actions, comparing fixed inputs with exact outputs.
 * Camera number and name go into plain texts, request addresses and program arguments; server
 * texts split into host and port; and a mail's recipients, subject and headers are built. The
 * cases share no state, so they run in any order.
 */
#include "alarms/actions/alarmtokens.h"

#include <gtest/gtest.h>

#include "alarms/actions/alarmprogram.h"
#include "alarms/actions/mailmessage.h"

namespace {

using namespace vdl::alarms;

TEST(AlarmTokensTest, ExpandTable) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"host/a?c=%CAMNUM%", "host/a?c=3"},
        {"host/a?c=%CAMNUM", "host/a?c=3"},     // at the very end nothing else is lost
        {"h/%CAM%/%CAMNUM%", "h/%CAM%/3"},      // other placeholders stay
        {"h/%CAMNUM%%CAMNUM%", "h/3%CAMNUM%"},  // only the first
        {"h/%CAMNAME%-%CAMNUM%", "h/Piha-3"},
        {"h/%CAMNUMx", "h/3"},  // the one character after the token goes, whatever it is
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpandAlarmTokens(c.text, 3, "Piha"), c.expected) << c.text;
}

// In an address the name is encoded where it would break the request line.
TEST(AlarmTokensTest, UrlTokensEncodeTheName) {
    // Each byte is encoded by itself, so the two UTF-8 bytes of ä become %C3%A4.
    EXPECT_EQ(ExpandAlarmUrlTokens("h/x?n=%CAMNAME%&c=%CAMNUM%", 3, "Piha 2 #ä"),
              "h/x?n=Piha%202%20%23%C3%A4&c=3");
    EXPECT_EQ(PercentEncodeForRequestLine("a/b-c_d.e~f"), "a/b-c_d.e~f");
    // A percent sign is encoded too, so a name containing "%20" can't be read back as a space.
    EXPECT_EQ(PercentEncodeForRequestLine("50%\r\n"), "50%25%0D%0A");
}

TEST(AlarmTokensTest, ServerTextTable) {
    struct Case {
        const char* text;
        const char* host;
        int port;
    };
    const Case cases[] = {
        {"mail.example.com:2525", "mail.example.com", 2525},
        {"mail.example.com", "mail.example.com", 25},
        {"mail.example.com:abc", "mail.example.com", 25},
        {"mail.example.com:", "mail.example.com", 25},
        {"mail.example.com:25x", "mail.example.com", 25},
        {"mail.example.com:70000", "mail.example.com", 25},
    };
    for (const auto& c : cases) {
        const auto a = ParseServerText(c.text, 25);
        EXPECT_EQ(a.host, c.host) << c.text;
        EXPECT_EQ(a.port, c.port) << c.text;
    }
    // The second default shows that the fallback port comes from the argument, not from a fixed
    // 25.
    EXPECT_EQ(ParseServerText("ftp.example.com", 21).port, 21);
}

TEST(AlarmTokensTest, TimeTextAndCut) {
    // Month, day, hour, minute and second take two digits each; year and milliseconds are left
    // out.
    EXPECT_EQ(AlarmTimeText({2026, 3, 5, 9, 7, 3, 500}), "0305090703");
    // The limit counts characters, not bytes: the result holds three characters in five bytes.
    EXPECT_EQ(CutUtf8("ääkkö", 3), "ääk");
    EXPECT_EQ(CutUtf8("abc", 10), "abc");
}

TEST(AlarmTokensTest, ProgramArgumentsKeepTheNameWhole) {
    // The name stays one list element despite its spaces and semicolon, and it comes before the
    // number.
    EXPECT_EQ(AlarmProgramArguments(3, "Piha 2; rm -rf /"),
              (std::vector<std::string>{"-Piha 2; rm -rf /", "-3"}));
}

TEST(MailMessageTest, HeadersCannotBeInjectedAndSubjectIsEncoded) {
    EXPECT_EQ(SplitRecipients(" a@b.fi, ,c@d.fi ,"),
              (std::vector<std::string>{"a@b.fi", "c@d.fi"}));
    // CR and LF each turn into a space, so the text can't start a header line of its own.
    EXPECT_EQ(EncodeHeaderText("Liike\r\nBcc: x@y"), "Liike  Bcc: x@y");
    // These 82 bytes make 112 base64 characters, too long for one encoded word, which forces
    // folding.
    const std::string enc = EncodeHeaderText(std::string(40, 'a') + "ä" + std::string(40, 'b'));
    EXPECT_EQ(enc.rfind("=?UTF-8?B?", 0), 0u);
    // Adding 3 steps over the CR, LF and space between folded pieces; after the last piece start
    // passes the end and the loop stops.
    for (std::size_t start = 0, end; start < enc.size(); start = end + 3) {
        end = enc.find("\r\n ", start);
        if (end == std::string::npos) end = enc.size();
        EXPECT_LE(end - start, 75u);
    }
    MailContent mail;
    mail.from = "vahti@example.com";
    mail.to = "a@example.com";
    mail.subject = "Liike";
    mail.body = "Liike";
    const std::string text = BuildMailText(mail);
    EXPECT_NE(text.find("\r\nX-Priority: 1\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nReply-To: vahti@example.com\r\n"), std::string::npos);
}

}  // namespace
