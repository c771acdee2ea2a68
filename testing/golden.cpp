/*
 * Builds expected byte images and compares them with actual ones. The patch makers turn a text or
 * number into bytes tied to an offset, ImageOf lays those patches over zeros, and BytesEqual sets
 * the result against what a test produced. Numbers are copied as they lie in memory, so an image
 * holds them in the byte order of the machine running the test.
 */
#include "testing/golden.h"

#include "testing/sourcedir.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace vdl::testing {

std::vector<std::uint8_t> ImageOf(std::size_t size, std::initializer_list<Patch> patches) {
    std::vector<std::uint8_t> out(size, 0);
    for (const auto& p : patches) {
        // Bytes past the end are dropped, not grown into: size 4 with {3, {1, 2}} sets only
        // out[3]. Where patches overlap, the later one wins.
        for (std::size_t i = 0; i < p.bytes.size() && p.offset + i < size; ++i) {
            out[p.offset + i] = p.bytes[i];
        }
    }
    return out;
}

Patch TextPatch(std::size_t offset, const std::string& cp1252) {
    // Built byte by byte: GCC 12 at -O2 takes an insert into a one-byte vector for an
    // out-of-bounds copy (a known false -Warray-bounds).
    Patch p{offset, {}};
    p.bytes.reserve(cp1252.size() + 1);
    // "AB" becomes 02 41 42.
    p.bytes.push_back(static_cast<std::uint8_t>(cp1252.size()));
    for (char c : cp1252) p.bytes.push_back(static_cast<std::uint8_t>(c));
    return p;
}

namespace {
template <typename T>
Patch RawPatch(std::size_t offset, T v) {
    Patch p{offset, std::vector<std::uint8_t>(sizeof(T))};
    std::memcpy(p.bytes.data(), &v, sizeof(T));
    return p;
}
}  // namespace

Patch I32Patch(std::size_t offset, std::int32_t v) {
    return RawPatch(offset, v);
}
Patch U16Patch(std::size_t offset, std::uint16_t v) {
    return RawPatch(offset, v);
}
Patch F64Patch(std::size_t offset, double v) {
    return RawPatch(offset, v);
}

::testing::AssertionResult BytesEqual(std::span<const std::uint8_t> actual,
                                      std::span<const std::uint8_t> expected) {
    // The sizes must match first, because this std::equal takes no end for `expected` and would
    // read past a shorter one.
    if (actual.size() == expected.size() &&
        std::equal(actual.begin(), actual.end(), expected.begin())) {
        return ::testing::AssertionSuccess();
    }
    std::ostringstream msg;
    msg << "sizes " << actual.size() << " vs expected " << expected.size();
    // At most 16 differences are listed. When one image is merely a prefix of the other, only the
    // sizes are printed.
    int shown = 0;
    const std::size_t n = std::min(actual.size(), expected.size());
    for (std::size_t i = 0; i < n && shown < 16; ++i) {
        if (actual[i] != expected[i]) {
            char line[64];
            std::snprintf(line, sizeof line, "\n  offset %zu: 0x%02X, expected 0x%02X", i,
                          actual[i], expected[i]);
            msg << line;
            ++shown;
        }
    }
    return ::testing::AssertionFailure() << msg.str();
}

std::vector<std::uint8_t> ReadSourceFile(const std::string& relative) {
    const std::string path = SourceDir() + "/" + relative;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // ADD_FAILURE does not stop the test, so the caller goes on with an empty vector.
        ADD_FAILURE() << "missing test file " << path;
        return {};
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace vdl::testing
