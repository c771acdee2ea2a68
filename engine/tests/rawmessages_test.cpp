// The bytes the station sends to the raw TCP cameras.
#include "engine/rawtcp/rawmessages.h"

#include <gtest/gtest.h>

#include <string>

namespace vdl::engine::rawtcp {
namespace {

using namespace std::string_literals;

// The login has a fixed layout: 4 bytes of "0300", 12 zeros, then 16 bytes each for user and
// password, so 4 + 12 + 16 + 16 = 48 whatever the texts hold. A text of exactly 16 characters
// leaves no terminating zero.
TEST(RawMessages, ImgHdrLoginGoldenBytes) {
    struct Case {
        const char* name;
        std::string user, password, expected;
    };
    const std::string z12(12, '\0');
    const Case cases[] = {
        {"short texts are zero-padded", "admin", "salas\xE4",
         "0300" + z12 + "admin" + std::string(11, '\0') + "salas\xE4" + std::string(10, '\0')},
        {"16 characters fill the field", "abcdefghijklmnop", "",
         "0300" + z12 + "abcdefghijklmnop" + std::string(16, '\0')},
        {"longer texts are cut to their 16 bytes", std::string(40, 'u'), std::string(255, 'p'),
         "0300" + z12 + std::string(16, 'u') + std::string(16, 'p')},
        {"empty", "", "", "0300" + std::string(44, '\0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string m = ImgHdrLogin(c.user, c.password);
        EXPECT_EQ(m.size(), 48u);
        EXPECT_EQ(m, c.expected);
    }
}

TEST(RawMessages, CtrlLoginCutsToTenBytes) {
    const std::string m = CtrlLogin("kayttaja1234", "pw");
    // Both fields are 10 bytes: "kayttaja1234" loses its "34" and "pw" gains 8 zeros. With 6 bytes
    // in front and the closing 0xFF that makes 6 + 20 + 1 = 27.
    EXPECT_EQ(m, "CTRL0\x14"s + "kayttaja12" + "pw" + std::string(8, '\0') + "\xFF"s);
    EXPECT_EQ(m.size(), 27u);
    EXPECT_EQ(CtrlLogin(std::string(300, 'x'), std::string(300, 'y')).size(), 27u);
}

TEST(RawMessages, CtrlAnswersAndCodes) {
    EXPECT_EQ(CtrlAnswer('1', 'V'), "CTRL1\x01V\xFF"s);
    // The first argument goes out as one raw byte: '1' above is the character, 0x14 here the value
    // itself.
    EXPECT_EQ(CtrlAnswer(0x14, 0x01), "CTRL\x14\x01\x01\xFF"s);
    // Size 1, 2, 3 give 0, 1, 2; quality 1, 2, 3 give 0, 2, 4; anything else 1.
    const std::pair<int, int> sizes[] = {{1, 0}, {2, 1}, {3, 2}, {0, 1}, {4, 1}, {-1, 1}};
    for (auto [in, out] : sizes) EXPECT_EQ(CtrlSizeCode(in), out) << in;
    const std::pair<int, int> qualities[] = {{1, 0}, {2, 2}, {3, 4}, {0, 1}, {7, 1}};
    for (auto [in, out] : qualities) EXPECT_EQ(CtrlQualityCode(in), out) << in;
    // Size 3 becomes code 2, sent as the byte 0x02 and not as the digit '2'.
    EXPECT_EQ(CtrlAnswer(0x10, CtrlSizeCode(3)), "CTRL\x10\x01\x02\xFF"s);
    EXPECT_EQ(CtrlAnswer(0x11, CtrlQualityCode(3)), "CTRL\x11\x01\x04\xFF"s);
}

TEST(RawMessages, Requests) {
    // The two requests differ only in the trailing newline, 4 bytes against 5.
    EXPECT_EQ(kImgHdrRequest, "0110");
    EXPECT_EQ(kLengthRequest, "0110\n");
}

}  // namespace
}  // namespace vdl::engine::rawtcp
