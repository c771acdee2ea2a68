/*
 * Checks a 16-byte record whose accessors read and write fields at fixed offsets in one shared
 * byte array, by comparing raw bytes and values read back.
 */
#include "platform/record.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using vdl::platform::Record;

// Name takes byte 0 for its length and bytes 1 to 7 for text, Count bytes 8 to 11, Small bytes 12
// and 13.
struct Sample : Record<16> {
    std::string Name() const { return Text(0, 7); }
    void SetName(std::string_view v) { SetText(0, 7, v); }
    std::int32_t Count() const { return I32(8); }
    void SetCount(std::int32_t v) { SetI32(8, v); }
    std::uint16_t Small() const { return U16(12); }
    void SetSmall(std::uint16_t v) { SetU16(12, v); }
};

TEST(Record, GoldenBytesOfTextAndIntegers) {
    Sample s;
    s.SetName("Äiti");
    s.SetCount(-2);
    s.SetSmall(0x1234);
    // Text is stored one byte per character, so Ä becomes 0xC4 and the length is 4. Integers are
    // little-endian: 0x1234 gives 0x34, 0x12.
    const std::array<std::uint8_t, 16> want = {4,    0xC4, 'i',  't',  'i',  0,    0, 0,
                                               0xFE, 0xFF, 0xFF, 0xFF, 0x34, 0x12, 0, 0};
    EXPECT_EQ(s.bytes, want);
    EXPECT_EQ(s.Name(), "Äiti");
    EXPECT_EQ(s.Count(), -2);
}

TEST(Record, TextIsCutToItsRoomAndAStoredLengthAboveItIsClamped) {
    Sample s;
    s.SetName("abcdefghij");
    EXPECT_EQ(s.bytes[0], 7);
    EXPECT_EQ(s.Name(), "abcdefg");
    s.bytes[0] = 255;  // a damaged length byte never reads into the next field
    EXPECT_EQ(s.Name(), "abcdefg");
}

TEST(Record, OverlayOfAShorterValueKeepsTheRest) {
    Sample s;
    s.bytes.fill(7);
    const std::vector<std::uint8_t> stored = {1, 2, 3};
    s.Overlay(stored);
    EXPECT_EQ(s.bytes[0], 1);
    EXPECT_EQ(s.bytes[2], 3);
    EXPECT_EQ(s.bytes[3], 7);
    EXPECT_EQ(s.bytes[15], 7);
}

}  // namespace
