// The player's picture area brings each picture to the shown size in one bicubic swscale pass:
// within 2 levels of the ffmpeg program's own scaling of the same picture at a table of sizes
// (down, odd, up), away from Qt's smooth scaling, into buffers reused frame after frame; and
// reads nothing past a tiny or odd-sized picture whose last row ends at an inaccessible page.
#include "ui/player/framebox.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include <QByteArray>

#include "engine/streams/picturepool.h"
#include "testing/guardedbuffer.h"
#include "testing/peerprocess.h"
#include "testing/temphome.h"
#include "ui/liveview/zoomgeometry.h"

namespace {

using vdl::testing::PeerProcess;

class FrameBoxTest : public vdl::testing::TempHome {
  protected:
    static constexpr int kW = 320;
    static constexpr int kH = 240;

    // A moving test picture as ffmpeg makes it (24-bit, blue first), and its raw bytes.
    QImage Source() {
        const std::string bytes =
            PeerProcess("ffmpeg",
                        {"-v", "error", "-f", "lavfi", "-i",
                         "testsrc2=size=" + std::to_string(kW) + "x" + std::to_string(kH),
                         "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "bgr24", "-"},
                        {.output = PeerProcess::Output::kCapture})
                .ReadAll();
        EXPECT_EQ(bytes.size(), static_cast<std::size_t>(kW * kH * 3));
        raw_ = (Temp() / "source.bgr").string();
        std::ofstream(raw_, std::ios::binary).write(bytes.data(),
                                                    static_cast<std::streamsize>(bytes.size()));
        QImage picture(kW, kH, QImage::Format_BGR888);
        for (int y = 0; y < kH; ++y) {
            std::copy_n(bytes.data() + static_cast<std::ptrdiff_t>(y) * kW * 3, kW * 3,
                        reinterpret_cast<char*>(picture.scanLine(y)));
        }
        return picture;
    }
    // The picture as `ffmpeg -vf scale=W:H:flags=bicubic` makes it.
    QImage FfmpegScaled(QSize size) const {
        const std::string bytes =
            PeerProcess("ffmpeg",
                        {"-v", "error", "-f", "rawvideo", "-pix_fmt", "bgr24", "-s",
                         std::to_string(kW) + "x" + std::to_string(kH), "-i", raw_, "-vf",
                         "scale=" + std::to_string(size.width()) + ":" +
                             std::to_string(size.height()) + ":flags=bicubic",
                         "-f", "rawvideo", "-pix_fmt", "bgr24", "-"},
                        {.output = PeerProcess::Output::kCapture})
                .ReadAll();
        QImage out(size, QImage::Format_BGR888);
        if (bytes.size() != static_cast<std::size_t>(size.width() * size.height() * 3)) return {};
        for (int y = 0; y < size.height(); ++y) {
            std::copy_n(bytes.data() + static_cast<std::ptrdiff_t>(y) * size.width() * 3,
                        size.width() * 3, reinterpret_cast<char*>(out.scanLine(y)));
        }
        return out;
    }
    static int MaxDifference(const QImage& a, const QImage& b) {
        const QImage x = a.convertToFormat(QImage::Format_BGR888);
        const QImage y = b.convertToFormat(QImage::Format_BGR888);
        if (x.size() != y.size()) return 256;
        int worst = 0;
        for (int row = 0; row < x.height(); ++row) {
            const uchar* p = x.constScanLine(row);
            const uchar* q = y.constScanLine(row);
            for (int i = 0; i < x.width() * 3; ++i) worst = std::max(worst, std::abs(p[i] - q[i]));
        }
        return worst;
    }

    std::string raw_;
};

TEST_F(FrameBoxTest, PicturesAreScaledAsFfmpegDoesInOnePassIntoReusedBuffers) {
    const QImage source = Source();
    struct Case {
        const char* name;
        int mode;
        QSize box;
    };
    const Case cases[] = {{"a quarter", vdl::ui::kZoomSmallest, {400, 300}},
                          {"a half", 2, {400, 300}},
                          {"odd, stretched", vdl::ui::kZoomStretch, {509, 377}},
                          {"one and a half", 5, {600, 400}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vdl::ui::FrameBox box;
        box.resize(c.box);
        box.show();
        const auto target = vdl::ui::ZoomTargetSize(source.size(), c.mode, box.BoxSize());
        ASSERT_TRUE(target);
        const QImage want = FfmpegScaled(*target);
        ASSERT_FALSE(want.isNull());
        const auto before = vdl::engine::streams::PicturePool::AllAllocations();
        QImage first;
        // The same picture in the 24-bit and the 32-bit form the player hands over.
        for (const QImage& picture : {source, source.convertToFormat(QImage::Format_RGB32)}) {
            for (int frame = 0; frame < 5; ++frame) {
                ASSERT_TRUE(box.ShowPicture(picture, c.mode));
                ASSERT_EQ(box.Displayed().size(), *target);
                EXPECT_LE(MaxDifference(box.Displayed(), want), 2);
                if (first.isNull()) first = box.Displayed();
            }
        }
        EXPECT_GT(MaxDifference(source.scaled(*target, Qt::IgnoreAspectRatio,
                                              Qt::SmoothTransformation),
                                want),
                  2);
        // A picture still held is never written over; the rest come back.
        EXPECT_LE(MaxDifference(first, want), 2);
        EXPECT_LE(vdl::engine::streams::PicturePool::AllAllocations() - before, 3u);
    }
    // A picture already at the shown size is shown as it is.
    vdl::ui::FrameBox box;
    box.resize(600, 400);
    box.show();
    ASSERT_TRUE(box.ShowPicture(source, vdl::ui::kZoomActual));
    EXPECT_EQ(box.Displayed().cacheKey(), source.cacheKey());
}

TEST_F(FrameBoxTest, ScalingReadsNothingPastThePicture) {
    for (const QSize size : {QSize(1, 1), QSize(3, 3), QSize(5, 3), QSize(17, 9), QSize(2, 8)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        const vdl::testing::GuardedPicture guarded(size, QImage::Format_BGR888);
        vdl::ui::FrameBox box;
        box.resize(101, 77);
        box.show();
        const auto target =
            vdl::ui::ZoomTargetSize(size, vdl::ui::kZoomStretch, box.BoxSize());
        ASSERT_TRUE(target);
        bool shown = false;
        EXPECT_TRUE(vdl::testing::WithoutFault(
            [&] { return box.ShowPicture(guarded.Picture(), vdl::ui::kZoomStretch); }, shown));
        ASSERT_TRUE(shown);
        ASSERT_EQ(box.Displayed().size(), *target);
        // One pixel stretched is that pixel everywhere.
        if (size == QSize(1, 1)) {
            const QRgb want = guarded.Picture().pixel(0, 0);
            for (int y = 0; y < target->height(); y += 7) {
                for (int x = 0; x < target->width(); x += 7) {
                    ASSERT_EQ(box.Displayed().pixel(x, y) & 0xffffff, want & 0xffffff);
                }
            }
        }
    }
}

}  // namespace
