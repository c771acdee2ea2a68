/*
 * Checks the conversion between Windows-1252 and UTF-8 both ways, including the "?" put in for
 * what cannot be converted.
 */
#include "platform/cp1252.h"

#include <gtest/gtest.h>

namespace {

using vdl::platform::Cp1252ToUtf8;
using vdl::platform::Utf8ToCp1252;

// Also covers 0x81, 0x8D, 0x8F, 0x90 and 0x9D, which Windows-1252 leaves unassigned, so they too
// need a reversible mapping.
TEST(Cp1252, EveryByteRoundTrips) {
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

TEST(Cp1252, KnownCharacters) {
    struct Case {
        std::string utf8;
        std::string cp;
    } cases[] = {
        {"Hälytys", "H\xE4lytys"},
        {"€", "\x80"},
        {"ŽŸ", "\x8E\x9F"},
        {"漢", "?"},  // not in Windows-1252
        {"a\xFF"
         "b",
         "a?b"},        // malformed UTF-8
        {"\xC3", "?"},  // cut sequence
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp) << c.utf8;
    }
}

}  // namespace
