// The bitmap road: frames that arrive as BMP files or as pictures a control or capture device
// decoded in memory. They are compared at full size with the camera's last frame, then go on
// as decoded pictures (framepipeline_decoded): shown, recorded as JPEG pictures compressed
// from the bitmap, lastpic.jpg on every 30th frame.
#include <algorithm>
#include <exception>
#include <utility>

#include <QImage>

#include "analysis/cameramotionsettings.h"
#include "engine/camera/camerahost.h"
#include "engine/camera/framepipeline.h"
#include "engine/settings/tmaincontext.h"
#include "engine/camera/twebcam.h"
#include "engine/camera/twebcamsettings.h"
#include "platform/bmpcodec.h"
#include "platform/error.h"
#include "platform/jpeg.h"

namespace vdl::engine {

namespace {

constexpr int kDefaultQuality = 90;

// The camera's last frame as a bitmap: the BMP file of a bitmap source, or the JPEG picture
// the frame event handed on. A null image when it is neither.
QImage LoadPreviousBitmap(std::span<const std::uint8_t> bytes) {
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
        return vdl::platform::ReadBmp(bytes);
    }
    try {
        return vdl::platform::DecodeJpeg(bytes);
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

void FramePipeline::AnalyseBitmapFrame(std::vector<std::uint8_t>& bmp) {
    std::vector<std::uint8_t> received = std::move(bmp);
    bmp.clear();
    if (thread_.Terminated()) return;
    motion_ = false;
    if (received.empty()) return;
    BeginFrame();
    QImage current;
    try {
        current = vdl::platform::ReadBmp(received);
    } catch (const std::exception&) {
        return;
    }
    if (current.isNull()) return;  // not a bitmap: dropped like an undecodable JPEG
    BitmapRoad(bitmap_frames_.Make(std::move(current)), &received);
}

void FramePipeline::AnalyseBitmapPicture(const streams::DecodedFrame& frame) {
    if (thread_.Terminated()) return;
    motion_ = false;
    if (frame.IsNull()) return;
    BeginFrame();
    BitmapRoad(frame, nullptr);
}

void FramePipeline::BitmapRoad(const streams::DecodedFrame& frame,
                               const std::vector<std::uint8_t>* bmp) {
    std::shared_ptr<const FrameJpeg> jpeg;
    try {
        const auto settings = camera_.Settings();
        // The tripwire follows the JPEG road's rule here: compared whenever the camera uses
        // it, so a tripwire counts as motion on a capture device as on a network camera.
        const bool compare = MotionDetectionRuns(*settings) || settings->TripwireAsMotion() ||
                             settings->CountTripwire();
        if (compare) {
            QImage previous;
            if (const auto decoded = camera_.LastDecoded()) {
                previous = decoded->Frame().Full();
            } else if (const Bytes last = camera_.LastFrame()) {
                previous = LoadPreviousBitmap(*last);
            }
            const QImage current = frame.Full();
            if (!previous.isNull() && !current.isNull()) {
                const auto motion_settings = FetchMotionSettings();
                ComparePictures(previous, current, true, *settings, *motion_settings);
            }
        }
        if (bmp != nullptr) {
            FeedPrebuffer(*bmp, *settings);
        } else if (PrebufferKeeps(*settings)) {
            FeedPrebuffer(vdl::platform::WriteBmp(frame.Full()), *settings);
        }

        // Compressed once, on this thread, when the recording or lastpic.jpg asks for it.
        jpeg = std::make_shared<const FrameJpeg>(frame, kDefaultQuality);
    } catch (const std::exception&) {
        // A bitmap that cannot be compared or compressed is dropped; the next frame goes on.
        return;
    }
    HandOffDecoded(jpeg, DecodedRoad::kBitmap);
}

void FramePipeline::AnalyseDibFrame(std::vector<std::uint8_t>& bmp) {
    // Both bitmap roads compare the tripwire whenever the camera uses it, so a "BM" frame
    // takes the bitmap road as it is; ReadBmp gives either row order the same picture.
    AnalyseBitmapFrame(bmp);
}

void FramePipeline::FlushBitmapPrebuffer() {
    tprebuffer* buffer = camera_.Prebuffer();
    if (buffer == nullptr || buffer->Count() == 0) return;
    std::vector<std::uint8_t> work;
    double capture_time = 0;
    while (buffer->Pop(work, capture_time)) {
        const QImage bitmap = vdl::platform::ReadBmp(work);
        if (!bitmap.isNull()) {
            WriteFrame(vdl::platform::EncodeJpeg(bitmap, kDefaultQuality), capture_time);
        }
        work.clear();
    }
}

}  // namespace vdl::engine
