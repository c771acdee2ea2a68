// The roads of pictures decoded in memory: the stream getters' frames (compared, shown and
// written as lastpic.jpg, but recorded as the getter's packets) and the stream players'
// frames (the bitmap road without a BMP file in between).
#include <algorithm>
#include <exception>

#include <QImage>

#include "analysis/cameramotionsettings.h"
#include "engine/camera/camerahost.h"
#include "engine/camera/framepipeline.h"
#include "engine/camera/twebcam.h"
#include "engine/camera/twebcamsettings.h"
#include "platform/bmpcodec.h"
#include "platform/jpeg.h"

namespace vdl::engine {

namespace {

constexpr int kGetterQuality = 90;

}  // namespace

void FramePipeline::CompareDecoded(const QImage& current, const twebcamsettings& settings) {
    const bool compare =
        MotionDetectionRuns(settings) || settings.TripwireAsMotion() || settings.CountTripwire();
    if (compare && !previous_decoded_.isNull() && previous_decoded_.size() == current.size()) {
        const auto motion_settings = FetchMotionSettings();
        ComparePictures(previous_decoded_, current, true, settings, *motion_settings);
    }
    previous_decoded_ = current;
}

void FramePipeline::AnalyseDecodedFrame(const QImage& bitmap) {
    if (thread_.Terminated()) return;
    motion_ = false;
    if (bitmap.isNull()) return;
    BeginFrame();
    const QImage current = bitmap.convertToFormat(QImage::Format_BGR888);
    QImage picture;
    Bytes jpeg;
    try {
        const auto settings = camera_.Settings();
        CompareDecoded(current, *settings);
        // The pre-alarm buffer keeps bitmap frames as BMP bytes; only made when it is used.
        if (settings->PreAlarmSeconds() != 0 && camera_.Prebuffer() != nullptr) {
            FeedPrebuffer(vdl::platform::WriteBmp(current), *settings);
        }
        picture = QuarterOf(current);
        jpeg = std::make_shared<const std::vector<std::uint8_t>>(
            vdl::platform::EncodeJpeg(current, kGetterQuality));
    } catch (const std::exception&) {
        return;
    }
    HandOff([&] { DeliverBitmapFrame(current, picture, jpeg); },
            EveryThirtiethLastPicture(jpeg, current));
}

void FramePipeline::AnalyseGetterFrame(const QImage& bitmap) {
    if (thread_.Terminated()) return;
    motion_ = false;
    if (bitmap.isNull()) return;
    BeginFrame();
    QImage picture;
    Bytes jpeg;
    try {
        const auto settings = camera_.Settings();
        CompareDecoded(bitmap, *settings);
        picture = QuarterOf(bitmap);
        jpeg = std::make_shared<const std::vector<std::uint8_t>>(
            vdl::platform::EncodeJpeg(bitmap, kGetterQuality));
    } catch (const std::exception&) {
        return;
    }
    HandOff([&] { DeliverGetterFrame(picture, jpeg); },
            EveryThirtiethLastPicture(jpeg, bitmap));
}

void FramePipeline::DeliverGetterFrame(const QImage& picture, const Bytes& jpeg) {
    try {
        const auto settings = camera_.Settings();
        OpenWindowAndNote();
        if (motion_) camera_.MotionMarker = true;

        camera_.Host().JpegFrameArrived(FrameEvent(picture, jpeg));
        NoteLastPicture();
        RaiseAlarms(*settings);
    } catch (const std::exception&) {
    }
}

}  // namespace vdl::engine
