#pragma once
// Golden-bytes checks: compare a byte image with the expected one and, on a difference, print
// the first differing offsets as hex so a wrong field offset is obvious.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace vdl::testing {

// An expected image given as its non-zero parts: {offset, {bytes...}} over a zero background.
struct Patch {
    std::size_t offset;
    std::vector<std::uint8_t> bytes;
};
std::vector<std::uint8_t> ImageOf(std::size_t size, std::initializer_list<Patch> patches);

// Bytes of a Windows-1252 text field: length byte then the characters.
Patch TextPatch(std::size_t offset, const std::string& cp1252);
Patch I32Patch(std::size_t offset, std::int32_t v);
Patch U16Patch(std::size_t offset, std::uint16_t v);
Patch F64Patch(std::size_t offset, double v);

::testing::AssertionResult BytesEqual(std::span<const std::uint8_t> actual,
                                      std::span<const std::uint8_t> expected);

// Reads a file of the repository (relative to the source folder); fails the test when missing.
std::vector<std::uint8_t> ReadSourceFile(const std::string& relative);

}  // namespace vdl::testing

#define EXPECT_BYTES_EQ(actual, expected) \
    EXPECT_TRUE(::vdl::testing::BytesEqual((actual), (expected)))
