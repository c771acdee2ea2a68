// What the session drivers read from their cameras' replies and the texts they build.
#include "engine/http/sessionparsers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "testing/fakeclock.h"

namespace vdl::engine::http {
namespace {

using Opt = std::optional<std::string>;

TEST(SessionParsers, Identifiers) {
    struct Case {
        const char* name;
        // All three parsers share this signature, so one table can drive them through a plain
        // function pointer.
        Opt (*parser)(std::string_view);
        std::string text;
        // nullopt means nothing was found or the value was refused, while an empty string is a
        // value found with no characters in it, as in "s:=\r\n". The two must not be merged.
        Opt expected;
    };
    // The parsers differ on zero: ParseGiUid and ParseUidParameter drop it, ParseUidLine keeps it.
    // ParseUidLine also needs its line feed, so "s:=ABCD" gives nothing, yet 2000 characters are
    // cut to 999 and accepted.
    const Case cases[] = {
        {"giUid", &ParseGiUid, "<script>var giUid = 4711;</script>", "4711"},
        {"giUid text", &ParseGiUid, "var giUid = ab12;", "ab12"},
        {"giUid reads as 0", &ParseGiUid, "var giUid = 0;", std::nullopt},
        {"giUid reads as 000", &ParseGiUid, "var giUid = 000;", std::nullopt},
        {"giUid absent", &ParseGiUid, "var other = 5;", std::nullopt},
        {"giUid at the very end", &ParseGiUid, "var giUid", ""},
        {"giUid with a line break is refused", &ParseGiUid, "var giUid = 12\n34;", std::nullopt},
        {"giUid with a space is refused", &ParseGiUid, "var giUid = 1 2;", std::nullopt},
        {"giUid keeps at most 999 characters", &ParseGiUid, "var giUid = " + std::string(1500, 'x'),
         std::string(999, 'x')},
        {"UID parameter", &ParseUidParameter, "href=\"/a.html?UID=55aa&FILE=x\"", "55aa"},
        {"UID parameter 0", &ParseUidParameter, "?UID=0&x", std::nullopt},
        {"UID parameter with CR", &ParseUidParameter, "?UID=77\r&", "77"},
        {"UID line", &ParseUidLine, "v:=1\ns:=ABCD-1234\r\nt:=2\n", "ABCD-1234"},
        {"UID line 0 is kept", &ParseUidLine, "s:=0\n", "0"},
        {"UID line without line feed", &ParseUidLine, "s:=ABCD", std::nullopt},
        {"UID line with a tab", &ParseUidLine, "s:=AB\tCD\n", std::nullopt},
        {"UID line empty", &ParseUidLine, "s:=\r\n", ""},
        {"UID line of 999 characters is whole", &ParseUidLine,
         "s:=" + std::string(999, 'u') + "\r\n", std::string(999, 'u')},
        {"UID line keeps at most 999 characters", &ParseUidLine,
         "s:=" + std::string(1000, 'u') + "\n", std::string(999, 'u')},
        {"UID line cut before its line feed", &ParseUidLine,
         "s:=" + std::string(2000, 'u') + "\r\nt:=2\n", std::string(999, 'u')},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.parser(c.text), c.expected) << c.name;
    }
}

TEST(SessionParsers, Cookies) {
    // The value ends at the semicolon and the attributes after it are dropped; without a semicolon
    // there is no cookie line at all.
    EXPECT_EQ(SessionCookieLine("Set-Cookie", "SID=abc123; path=/"), "Cookie: SID=abc123");
    EXPECT_EQ(SessionCookieLine("Set-Cookie", "SID=abc123"), std::nullopt);
    // The header name is matched with its exact case.
    EXPECT_EQ(SessionCookieLine("set-cookie", "SID=abc; path=/"), std::nullopt);
    // A line feed copied into the cookie would start a header line of its own in the next request.
    EXPECT_EQ(SessionCookieLine("Set-Cookie", "SID=a\nX-Evil: 1; path=/"), std::nullopt);
    EXPECT_EQ(LoginCookieLine("Set-Cookie", "PHPSESSID=77ff; path=/"),
              "Cookie: vidfmt=mjpeg; mjpeg_opts=15; PHPSESSID=77ff");
    // Here the cookie's name matches in either case and is sent back as the camera spelled it.
    EXPECT_EQ(LoginCookieLine("Set-Cookie", "phpsessid=1; path=/"),
              "Cookie: vidfmt=mjpeg; mjpeg_opts=15; phpsessid=1");
    EXPECT_EQ(LoginCookieLine("Set-Cookie", "SESSION=77ff; path=/"), std::nullopt);
    EXPECT_EQ(LoginCookieLine("Set-Cookie", "PHPSESSID=77ff"), std::nullopt);
}

TEST(SessionParsers, FormBodyIsPercentEncoded) {
    EXPECT_EQ(LoginFormBody("admin", "Abc123"), "username=admin&password=Abc123");
    // The byte E4 becomes a single %E4, with no conversion to UTF-8 first.
    EXPECT_EQ(LoginFormBody("a b&c=d", "p%+\xE4"), "username=a%20b%26c%3Dd&password=p%25%2B%E4");
    EXPECT_EQ(FormEncode("-_.~"), "%2D%5F%2E%7E");
}

TEST(SessionParsers, CacheBusterIsMillisecondsSince1970) {
    vdl::testing::FakeClock clock;
    const std::string text = CacheBuster(clock);
    // Guarantees at least one character after "0.", since the digit search below would also pass
    // on an empty rest.
    ASSERT_GT(text.size(), 2u);
    EXPECT_EQ(text.substr(0, 2), "0.");
    EXPECT_EQ(text.substr(2).find_first_not_of("0123456789"), std::string::npos);
}

// An identifier split over the reply's pieces is still read whole.
TEST(SessionParsers, ScannerFindsValuesAcrossPieces) {
    const std::string body = std::string(3000, '.') + "var giUid = 98765;" + std::string(50, '.');
    // The text starts at offset 3000 and its digits fill 3012 to 3016, so the cuts fall before,
    // inside and after it; 3014 splits it into "98" and "765".
    for (std::size_t cut = 2990; cut < 3020; ++cut) {
        ReplyScanner scanner(&ParseGiUid);
        Opt last;
        for (std::string_view piece :
             {std::string_view(body).substr(0, cut), std::string_view(body).substr(cut)}) {
            // The last result counts: a value from the second piece replaces one read from the
            // first.
            if (auto r = scanner.Feed(piece)) last = r;
        }
        EXPECT_EQ(last, "98765") << cut;
    }
}

}  // namespace
}  // namespace vdl::engine::http
