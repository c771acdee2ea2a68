// Capture devices: the device list from what the kernel reports, the raw frame turned into a
// picture (every row where the format puts it, short frames refused), the one-frame hand-over
// dropping what a slow road cannot take, and a real video node where the machine has one.
#include <linux/videodev2.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/pixfmt.h>
}

#include "engine/capture/capturedevices.h"
#include "engine/capture/captureframe.h"
#include "engine/capture/capturehandoff.h"
#include "engine/capture/tvideocap.h"
#include "engine/streams/picturepool.h"
#include "platform/jpeg.h"

namespace vdl::engine::capture {
namespace {

TEST(CaptureDevices, CaptureNodesInNodeOrderAtMostTen) {
    std::vector<VideoNode> nodes;
    for (int i = 13; i >= 0; --i) {
        VideoNode n;
        n.number = i;
        n.path = "/dev/video" + std::to_string(i);
        n.card = "Kamera " + std::to_string(i);
        n.driver = "uvcvideo";
        n.version = (6u << 16) | (1u << 8) | 38u;
        // Every odd node is its camera's metadata node.
        n.device_caps = i % 2 == 1 ? V4L2_CAP_META_CAPTURE : V4L2_CAP_VIDEO_CAPTURE;
        nodes.push_back(n);
    }
    nodes[0].device_caps = V4L2_CAP_VIDEO_CAPTURE_MPLANE;  // /dev/video13
    const auto devices = CaptureDevicesOf(nodes, {{"/dev/video2", "USB Camera (046d:0825)"}});
    ASSERT_EQ(devices.size(), 8u);
    const std::vector<std::string> want_urls = {"/dev/video0",  "/dev/video2", "/dev/video4",
                                                "/dev/video6",  "/dev/video8", "/dev/video10",
                                                "/dev/video12", "/dev/video13"};
    for (std::size_t i = 0; i < devices.size(); ++i) EXPECT_EQ(devices[i].url, want_urls[i]);
    EXPECT_EQ(devices[0].description + " " + devices[0].version, "Kamera 0 uvcvideo 6.1.38");
    EXPECT_EQ(devices[1].description, "USB Camera (046d:0825)");
    EXPECT_EQ(devices[0].input_format, "video4linux2");

    for (auto& n : nodes) n.device_caps = V4L2_CAP_VIDEO_CAPTURE;
    EXPECT_EQ(CaptureDevicesOf(nodes, {}).size(), kMaxCaptureDevices);
}

TEST(CaptureDevices, ListerIsInjectable) {
    SetCaptureDeviceLister([] {
        CaptureDevice d;
        d.description = "Testikuva";
        d.version = "lavfi 1.0";
        return std::vector<CaptureDevice>{d};
    });
    EXPECT_EQ(CaptureDeviceNames(), std::vector<std::string>{"Testikuva lavfi 1.0"});
    SetCaptureDeviceLister([] { return std::vector<CaptureDevice>{}; });
    EXPECT_TRUE(CaptureDeviceNames().empty());
    SetCaptureDeviceLister({});
}

// A 4 x 2 frame in the given planar or packed format with known colours.
TEST(CaptureFrameToPicture, RawFormatsBecomePicturesRowForRow) {
    CaptureFrameToPicture convert;
    // BGR24: left half blue, right half red, top row only; bottom row green.
    std::vector<std::uint8_t> bgr;
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            if (y == 1) {
                bgr.insert(bgr.end(), {0, 255, 0});
            } else if (x < 2) {
                bgr.insert(bgr.end(), {255, 0, 0});
            } else {
                bgr.insert(bgr.end(), {0, 0, 255});
            }
        }
    }
    const auto frame = convert.Convert(bgr, {4, 2, AV_PIX_FMT_BGR24, false});
    EXPECT_EQ(frame.Size(), QSize(4, 2));
    const QImage image = frame.Full();
    ASSERT_EQ(image.size(), QSize(4, 2));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(3, 0), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(1, 1), QColor(0, 255, 0));

    // YUYV (the usual webcam format), mid grey: converted, all grey.
    const std::vector<std::uint8_t> yuyv(4 * 2 * 2, 128);
    const QImage grey = convert.Convert(yuyv, {4, 2, AV_PIX_FMT_YUYV422, false}).Full();
    ASSERT_EQ(grey.size(), QSize(4, 2));
    EXPECT_NEAR(grey.pixelColor(2, 1).green(), 130, 6);
}

TEST(CaptureFrameToPicture, ShortOrUnknownFramesGiveNoPicture) {
    CaptureFrameToPicture convert;
    const std::vector<std::uint8_t> short_frame(4 * 2 * 3 - 1, 1);
    const std::vector<std::uint8_t> frame(4 * 2 * 3, 1);
    EXPECT_TRUE(convert.Convert(short_frame, {4, 2, AV_PIX_FMT_BGR24, false}).IsNull());
    EXPECT_TRUE(convert.Convert(frame, {0, 2, AV_PIX_FMT_BGR24, false}).IsNull());
    EXPECT_TRUE(convert.Convert(frame, {4, 2, -1, false}).IsNull());
    for (const int unknown : {100000, 0x2B0000, static_cast<int>(AV_PIX_FMT_NB), INT_MIN})
        EXPECT_TRUE(convert.Convert(frame, {4, 2, unknown, false}).IsNull()) << unknown;
    EXPECT_TRUE(convert.Convert(frame, {4, 2, 0, true}).IsNull());  // not a JPEG picture
    EXPECT_FALSE(convert.Convert(frame, {4, 2, AV_PIX_FMT_BGR24, false}).IsNull());
}

TEST(CaptureFrameToPicture, MjpegFramesGoThroughTheJpegDecoder) {
    QImage picture(16, 8, QImage::Format_BGR888);
    picture.fill(QColor(200, 30, 30));
    CaptureFrameToPicture convert;
    const QImage back =
        convert.Convert(vdl::platform::EncodeJpeg(picture, 90), {16, 8, -1, true}).Full();
    ASSERT_EQ(back.size(), QSize(16, 8));
    EXPECT_NEAR(back.pixelColor(5, 5).red(), 200, 8);
}

std::vector<std::uint8_t> Bytes(const CapturedFrame& frame) {
    const auto bytes = frame.Bytes();
    return {bytes.begin(), bytes.end()};
}

TEST(CaptureHandoff, FramesArrivingWhileOneWaitsAreDroppedNotQueued) {
    CaptureHandoff h;
    const std::uint8_t a[] = {1, 2, 3};
    const std::uint8_t b[] = {4};
    EXPECT_TRUE(h.Offer(a, 3));
    EXPECT_FALSE(h.Offer(b, 1));
    EXPECT_FALSE(h.Offer(b, 1));
    ASSERT_TRUE(h.Pending());
    EXPECT_EQ(Bytes(h.Take()), (std::vector<std::uint8_t>{1, 2, 3}));
    h.Release();
    EXPECT_TRUE(h.Offer(b, 1));
    EXPECT_EQ(Bytes(h.Take()), std::vector<std::uint8_t>{4});
    EXPECT_EQ(h.Offered(), 4u);
    EXPECT_EQ(h.Dropped(), 2u);
}

// Frames at a steady format, each held a frame longer (as the camera keeps its last frame
// for the comparison): the hand-over's buffers, the converter's and the full pictures' are
// made once and then reused, a picture still held is never written over, and a frame handed
// over with room behind it is converted where it is. A 16 x 8 BGR24 frame whose every byte
// is its number; 16 x 8 YUV420P frames whose planes end where swscale reads past them.
TEST(CaptureFrameToPicture, BuffersAreReusedFrameAfterFrame) {
    struct Case {
        const char* name;
        int pixel_format;
        bool room;  // the hand-over gives the frames the converter's room
    };
    const Case cases[] = {{"bgr24 with room", AV_PIX_FMT_BGR24, true},
                          {"bgr24 copied once more", AV_PIX_FMT_BGR24, false},
                          {"yuv420p with room", AV_PIX_FMT_YUV420P, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CaptureFormat format{16, 8, c.pixel_format, false};
        const std::size_t bytes = c.pixel_format == AV_PIX_FMT_BGR24 ? 16 * 8 * 3 : 16 * 8 * 3 / 2;
        CaptureHandoff handoff;
        if (c.room) handoff.SetRoomBehind(RoomBehind(format));
        CaptureFrameToPicture convert;
        const auto pictures_before = vdl::engine::streams::PicturePool::AllAllocations();
        vdl::engine::streams::DecodedFrame previous;
        QImage previous_full;
        for (int i = 0; i < 30; ++i) {
            const std::vector<std::uint8_t> raw(bytes, static_cast<std::uint8_t>(i * 8));
            ASSERT_TRUE(handoff.Offer(raw.data(), raw.size()));
            auto frame = convert.Convert(handoff.Take(), format);
            handoff.Release();
            const QImage full = frame.Full();
            ASSERT_EQ(full.size(), QSize(16, 8));
            if (c.pixel_format == AV_PIX_FMT_BGR24) {
                EXPECT_EQ(full.pixelColor(15, 7), QColor(i * 8, i * 8, i * 8));
                if (i > 0) {
                    EXPECT_EQ(previous_full.pixelColor(3, 3),
                              QColor((i - 1) * 8, (i - 1) * 8, (i - 1) * 8));
                }
            }
            previous = std::move(frame);
            previous_full = full;
        }
        EXPECT_LE(handoff.Allocations(), 3u);
        // Without the room each frame is copied once more, into the converter's own buffers.
        EXPECT_EQ(convert.Allocations() == 0, c.room);
        EXPECT_LE(convert.Allocations(), 3u);
        EXPECT_LE(vdl::engine::streams::PicturePool::AllAllocations() - pictures_before, 3u);
    }
}

// An MJPEG device's pictures share one camera's conversions: their shown pictures come from
// the same reused buffers frame after frame.
TEST(CaptureFrameToPicture, MjpegFramesShareTheCamerasPicturePool) {
    CaptureFrameToPicture convert;
    const auto before = vdl::engine::streams::PicturePool::AllAllocations();
    for (int i = 0; i < 20; ++i) {
        QImage picture(32, 16, QImage::Format_BGR888);
        picture.fill(QColor(i * 10, 40, 40));
        const auto frame =
            convert.Convert(vdl::platform::EncodeJpeg(picture, 95), {32, 16, -1, true});
        const QImage shown = frame.Shown({16, 8});
        ASSERT_EQ(shown.size(), QSize(16, 8));
        EXPECT_NEAR(shown.pixelColor(8, 4).red(), i * 10, 6);
    }
    EXPECT_LE(vdl::engine::streams::PicturePool::AllAllocations() - before, 2u);
}

class CaptureSourceTest : public ::testing::Test {
  protected:
    void TearDown() override { SetCaptureDeviceLister({}); }
    static void UseLavfi(const std::string& graph) {
        SetCaptureDeviceLister([graph] {
            CaptureDevice d;
            d.input_format = "lavfi";
            d.url = graph;
            return std::vector<CaptureDevice>{d};
        });
    }
};

TEST_F(CaptureSourceTest, AFastSourceOverASlowRoadDropsFrames) {
    // An unthrottled test source against a consumer that takes a frame at a time slowly.
    UseLavfi("testsrc2=size=64x48");
    TVideoCap cap;
    CaptureHandoff handoff;
    cap.OnVideoStream = [&](const std::uint8_t* data, std::size_t n) { handoff.Offer(data, n); };
    cap.SetDriverOpen(true);
    const CaptureFormat format = cap.VideoFormat();
    handoff.SetRoomBehind(RoomBehind(format));
    EXPECT_EQ(format.width, 64);
    EXPECT_EQ(format.height, 48);
    cap.StartStreaming();
    CaptureFrameToPicture convert;
    int taken = 0;
    while (taken < 5) {
        if (!handoff.Pending()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        EXPECT_EQ(convert.Convert(handoff.Take(), format).Full().size(), QSize(64, 48));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the slow road
        handoff.Release();
        ++taken;
    }
    cap.StopStreaming();
    cap.SetDriverOpen(false);
    EXPECT_GT(handoff.Dropped(), 0u);
    // Every offer was either the one frame taken or dropped: nothing was kept in between.
    EXPECT_LE(handoff.Offered() - handoff.Dropped(), static_cast<std::uint64_t>(taken) + 1);
}

TEST_F(CaptureSourceTest, MissingDeviceFailsTheOpenNamingIt) {
    SetCaptureDeviceLister([] { return std::vector<CaptureDevice>{}; });
    TVideoCap cap;
    cap.DriverIndex = 3;
    EXPECT_THROW(cap.SetDriverOpen(true), std::exception);
    EXPECT_EQ(cap.DeviceName(), "#3");
    SetCaptureDeviceLister([] {
        CaptureDevice d;
        d.url = "/dev/video-no-such-node";
        return std::vector<CaptureDevice>{d};
    });
    cap.DriverIndex = 0;
    try {
        cap.SetDriverOpen(true);
        ADD_FAILURE() << "opened";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("/dev/video-no-such-node"), std::string::npos);
    }
}

TEST_F(CaptureSourceTest, RealVideoNodeDeliversFrames) {
    // Needs a capture node, e.g. v4l2loopback fed by `ffmpeg -f v4l2 /dev/videoN`; CI has
    // none and cannot load the kernel module.
    const auto devices = ListCaptureDevices();
    if (devices.empty()) GTEST_SKIP() << "no capture-capable video node on this machine";
    TVideoCap cap;
    std::atomic<int> frames{0};
    cap.OnVideoStream = [&](const std::uint8_t*, std::size_t) { ++frames; };
    try {
        cap.SetDriverOpen(true);
    } catch (const std::exception& e) {
        GTEST_SKIP() << "the video node cannot be opened: " << e.what();
    }
    cap.StartStreaming();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (frames < 3 && !cap.Ended() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    cap.StopStreaming();
    EXPECT_GE(frames.load(), 3) << cap.Error();
}

}  // namespace
}  // namespace vdl::engine::capture
