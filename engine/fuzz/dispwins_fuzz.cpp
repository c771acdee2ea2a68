// Arbitrary bytes as a stored DISPWINS value: every used entry decodes to a grid of 1..10 rows
// and columns and a known state, and encoding what was decoded is stable.
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/multicam/dispwinsrecord.h"
#include "testing/fuzzcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vdl::engine;
    using vdl::testing::Check;
    DispWinsImage image;
    image.Overlay(std::span<const std::uint8_t>(data, size));
    const DisplayWindowSlots slots = DecodeDisplayWindows(image);
    for (const auto& w : slots) {
        if (!w) continue;
        Check(w->rows >= 1 && w->rows <= kMaxGridSide);
        Check(w->cols >= 1 && w->cols <= kMaxGridSide);
        Check(w->state >= kWindowNormal && w->state <= kWindowMaximised);
        for (int r = 0; r < w->rows; ++r)
            for (int c = 0; c < w->cols; ++c) {
                const int n = CellCamera(w->cells, r, c, 64);
                Check(n >= 0 && n <= 64);
            }
    }
    const DispWinsImage once = EncodeDisplayWindows(slots);
    const DisplayWindowSlots again = DecodeDisplayWindows(once);
    Check(EncodeDisplayWindows(again) == once);
    for (int i = 0; i < kDisplayWindowSlots; ++i)
        Check(again[i].has_value() == slots[i].has_value());
    return 0;
}
