#include "reader/sharedbitmap.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/bmpcodec.h"
#include "recordings/format/link/tcsmjpgfilereader.h"

namespace {

TEST(SharedBitmapTest, AFrameTooLargeForTheMemoryIsScaledToFitAndNothingIsWrittenPastIt) {
    QImage big(400, 300, QImage::Format_BGR888);
    big.fill(QColor(200, 100, 50));
    std::vector<std::uint8_t> memory(64 * 1024 + 64, 0x5A);
    const std::span<std::uint8_t> view(memory.data(), 64 * 1024);
    const std::size_t n = vdl::reader::WriteBitmapToView(big, view);
    ASSERT_GT(n, 0u);
    EXPECT_LE(n, view.size());
    for (std::size_t i = view.size(); i < memory.size(); ++i) ASSERT_EQ(memory[i], 0x5A);
    const QImage back = vdl::rec::BitmapFromSharedView(view, static_cast<std::int64_t>(n));
    ASSERT_FALSE(back.isNull());
    EXPECT_NEAR(static_cast<double>(back.width()) / back.height(), 4.0 / 3.0, 0.05);
    EXPECT_EQ(back.pixelColor(back.width() / 2, back.height() / 2), QColor(200, 100, 50));

    QImage small(10, 10, QImage::Format_BGR888);
    small.fill(Qt::white);
    EXPECT_EQ(vdl::reader::WriteBitmapToView(small, view), vdl::reader::BmpFileSize(10, 10));
    EXPECT_EQ(vdl::reader::WriteBitmapToView(QImage(), view), 0u);
}

}  // namespace

namespace {

// A YUV 4:2:0 picture with a different value in every sample, so a row or plane out of place
// shows.
vdl::platform::av::FramePtr PatternFrame(int width, int height) {
    vdl::platform::av::FramePtr f(av_frame_alloc());
    if (!f) return nullptr;
    f->format = AV_PIX_FMT_YUV420P;
    f->width = width;
    f->height = height;
    if (av_frame_get_buffer(f.get(), 0) < 0) return nullptr;
    for (int p = 0; p < 3; ++p) {
        const int w = p == 0 ? width : (width + 1) / 2;
        const int h = p == 0 ? height : (height + 1) / 2;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                f->data[p][y * f->linesize[p] + x] =
                    static_cast<std::uint8_t>(x * 7 + y * 13 + p * 61);
            }
        }
    }
    return f;
}

TEST(SharedBitmapTest, AFrameWrittenStraightIntoTheMemoryIsTheSameFileAsItsConvertedPicture) {
    // Odd widths leave padding at the end of each row; 1279 is wide enough for the vector
    // paths of the conversion.
    // Tiny pictures: swscale's vector stores and blocks reach far past such rows.
    for (const auto& [w, h] : {std::pair{13, 7}, std::pair{1279, 5}, std::pair{64, 4},
                               std::pair{1, 1}, std::pair{2, 2}, std::pair{3, 3},
                               std::pair{4, 4}, std::pair{8, 8}, std::pair{5, 3}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const auto frame = PatternFrame(w, h);
        ASSERT_TRUE(frame);
        vdl::reader::BgrConverter converter;
        const QImage picture = converter.Convert(frame.get());
        ASSERT_FALSE(picture.isNull());
        const std::vector<std::uint8_t> expected = vdl::platform::WriteBmp(picture);

        // Exactly the bitmap's size, full of old bytes: a write past it shows under the
        // address sanitizer, and every byte of the bitmap must be written, padding too.
        const auto size = static_cast<std::size_t>(
            vdl::reader::BmpFileSize(static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h)));
        ASSERT_EQ(size, expected.size());
        std::vector<std::uint8_t> memory(size, 0xA5);
        const auto n = vdl::reader::WriteFrameToView(frame.get(), converter, memory);
        ASSERT_TRUE(n.has_value());
        EXPECT_EQ(*n, size);
        EXPECT_EQ(memory, expected);
        // A second frame into the same memory, through the same converter.
        std::fill(memory.begin(), memory.end(), 0x3C);
        EXPECT_EQ(vdl::reader::WriteFrameToView(frame.get(), converter, memory), size);
        EXPECT_EQ(memory, expected);

        const QImage back = vdl::rec::BitmapFromSharedView(memory, static_cast<std::int64_t>(size));
        ASSERT_FALSE(back.isNull());
        EXPECT_EQ(back.width(), w);
        EXPECT_EQ(back.height(), h);
        EXPECT_EQ(back.pixelColor(0, 0), picture.pixelColor(0, 0));
        EXPECT_EQ(back.pixelColor(w - 1, h - 1), picture.pixelColor(w - 1, h - 1));
    }
}

TEST(SharedBitmapTest, AFrameTooLargeForTheMemoryIsScaledAsAPictureIs) {
    const auto frame = PatternFrame(400, 300);
    ASSERT_TRUE(frame);
    vdl::reader::BgrConverter converter;
    const QImage picture = converter.Convert(frame.get());
    std::vector<std::uint8_t> memory(64 * 1024 + 64, 0x5A);
    std::vector<std::uint8_t> expected(memory.size(), 0x5A);
    const std::span<std::uint8_t> view(memory.data(), 64 * 1024);
    const std::size_t want =
        vdl::reader::WriteBitmapToView(picture, {expected.data(), view.size()});
    ASSERT_GT(want, 0u);
    EXPECT_EQ(vdl::reader::WriteFrameToView(frame.get(), converter, view), want);
    EXPECT_EQ(memory, expected);

    // No room even for the smallest bitmap: nothing written.
    std::vector<std::uint8_t> tiny(40, 0x11);
    EXPECT_EQ(vdl::reader::WriteFrameToView(frame.get(), converter, tiny), std::size_t{0});
    EXPECT_EQ(tiny, std::vector<std::uint8_t>(40, 0x11));
    EXPECT_FALSE(vdl::reader::WriteFrameToView(nullptr, converter, view).has_value());
}

}  // namespace
