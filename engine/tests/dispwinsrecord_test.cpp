#include "engine/multicam/dispwinsrecord.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace vdl::engine;

std::int32_t I32(const DispWinsImage& image, std::size_t off) {
    std::int32_t v = 0;
    std::memcpy(&v, image.bytes.data() + off, 4);
    return v;
}

DisplayWindowLayout SampleWindow() {
    DisplayWindowLayout w;
    w.name = "Piha ä";
    w.rows = 3;
    w.cols = 4;
    w.cells[CellIndex(0, 0)] = 7;
    w.cells[CellIndex(2, 3)] = 12;
    w.state = kWindowMaximised;
    w.top = -20;
    w.left = 1930;
    w.width = 640;
    w.height = 480;
    w.monitor = 1;
    return w;
}

TEST(DispWinsRecord, GoldenBytesOfOneEntry) {
    DisplayWindowSlots slots;
    slots[2] = SampleWindow();
    const DispWinsImage image = EncodeDisplayWindows(slots);
    const std::size_t e = 2 * kDispWinEntrySize;
    // Name as a length byte and Windows-1252 characters.
    EXPECT_EQ(image.bytes[e], 6);
    EXPECT_EQ(std::memcmp(image.bytes.data() + e + 1, "Piha \xE4", 6), 0);
    EXPECT_EQ(image.bytes[e + 256], 1);
    EXPECT_EQ(I32(image, e + 260), 7);
    EXPECT_EQ(I32(image, e + 260 + 4 * (2 * 11 + 3)), 12);
    EXPECT_EQ(image.bytes[e + 744], 2);
    EXPECT_EQ(I32(image, e + 748), 3);
    EXPECT_EQ(I32(image, e + 752), 4);
    EXPECT_EQ(I32(image, e + 756), -20);
    EXPECT_EQ(I32(image, e + 760), 1930);
    EXPECT_EQ(I32(image, e + 764), 640);
    EXPECT_EQ(I32(image, e + 768), 480);
    EXPECT_EQ(I32(image, e + 772), 1);
    // Everything else, the other slots and the padding included, is zero.
    std::size_t nonzero = 0;
    for (std::size_t i = 0; i < image.bytes.size(); ++i) nonzero += image.bytes[i] != 0;
    // name 7, used 1, cells 1 + 1, state 1, rows 1, columns 1, top 4, left 2, width 2,
    // height 2, monitor 1.
    EXPECT_EQ(nonzero, 24u);
}

TEST(DispWinsRecord, DecodeThenEncodeKeepsEveryByte) {
    DisplayWindowSlots slots;
    slots[0] = SampleWindow();
    slots[7] = SampleWindow();
    slots[7]->name = "Window 8";
    slots[7]->cells[CellIndex(1, 1)] = 999;  // a camera that no longer exists is kept
    const DispWinsImage image = EncodeDisplayWindows(slots);
    const DisplayWindowSlots back = DecodeDisplayWindows(image);
    EXPECT_EQ(back, slots);
    EXPECT_EQ(EncodeDisplayWindows(back), image);
}

TEST(DispWinsRecord, DamagedEntriesAreClamped) {
    struct Case {
        std::int32_t stored;
        int used;
    };
    const Case cases[] = {{0, 1}, {11, 10}, {50, 10}, {-4, 1}, {10, 10}, {1, 1}};
    for (const auto& c : cases) {
        tdispwinrec rec;
        rec.SetUsed(true);
        rec.SetRows(c.stored);
        rec.SetCols(c.stored);
        rec.SetState(9);
        DispWinsImage image;
        rec.IntoImage(image, 4);
        const auto slots = DecodeDisplayWindows(image);
        ASSERT_TRUE(slots[4]) << c.stored;
        EXPECT_EQ(slots[4]->rows, c.used) << c.stored;
        EXPECT_EQ(slots[4]->cols, c.used) << c.stored;
        EXPECT_EQ(slots[4]->state, kWindowNormal);
        for (int i = 0; i < kDisplayWindowSlots; ++i) {
            if (i != 4) {
                EXPECT_FALSE(slots[i]);
            }
        }
    }
    // A slot whose used byte is clear is empty whatever else it holds.
    DispWinsImage junk;
    junk.bytes.fill(0xFF);
    for (int i = 0; i < kDisplayWindowSlots; ++i) junk.bytes[i * kDispWinEntrySize + 256] = 0;
    for (const auto& slot : DecodeDisplayWindows(junk)) EXPECT_FALSE(slot);
}

}  // namespace
