/*
 * Pins the stored byte image of the settings record: three little-endian 32-bit values at offsets
 * 0, 4 and 8, then twelve reserved bytes.
 */
#include "analysis/tmotionsettingsrec.h"

#include <gtest/gtest.h>

#include "testing/golden.h"

namespace vdl::analysis {
namespace {

using vdl::testing::I32Patch;
using vdl::testing::ImageOf;

TEST(TmotionsettingsrecTest, DefaultImageIsTwoFiveSeventeenThenZeros) {
    const tmotionsettingsrec rec = tmotionsettingsrec::Defaults();
    EXPECT_BYTES_EQ(rec.Bytes(), ImageOf(24, {I32Patch(0, 2), I32Patch(4, 5), I32Patch(8, 17)}));
}

TEST(TmotionsettingsrecTest, FieldsLieAtTheirOffsetsAndReservedBytesAreKept) {
    tmotionsettingsrec rec;
    // Each reserved byte gets its own value, 0xAC at 12 up to 0xB7 at 23, so a setter that writes
    // past its field shows.
    for (std::size_t i = 12; i < 24; ++i) rec.bytes[i] = static_cast<std::uint8_t>(0xA0 + i);
    rec.SetCellSize(-7);
    rec.SetThreshold(0x01020304);
    rec.SetSensitivity(25);
    EXPECT_EQ(rec.CellSize(), -7);
    EXPECT_EQ(rec.Threshold(), 0x01020304);
    EXPECT_EQ(rec.Sensitivity(), 25);
    // -7 is two's complement, low byte first: F9 FF FF FF.
    const std::vector<std::uint8_t> expected = {0xF9, 0xFF, 0xFF, 0xFF, 0x04, 0x03, 0x02, 0x01,
                                                25,   0,    0,    0,    0xAC, 0xAD, 0xAE, 0xAF,
                                                0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7};
    EXPECT_BYTES_EQ(rec.Bytes(), expected);
}

}  // namespace
}  // namespace vdl::analysis
