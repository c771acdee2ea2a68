#include "reader/sharedbitmap.h"

#include <gtest/gtest.h>

#include <vector>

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
