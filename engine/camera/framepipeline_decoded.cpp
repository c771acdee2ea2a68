// The roads of pictures decoded in memory: the stream getters' frames (compared, shown and
// written as lastpic.jpg, but recorded as the getter's packets) and the bitmap road's frames
// (the stream players and the BMP sources: recorded here as JPEG pictures). The quarter
// picture the comparison and the views take comes with the frame; the full picture and its
// JPEG bytes are only made for what needs them, once.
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

constexpr int kJpegQuality = 90;
constexpr int kAlarmRecordingQuality = 50;

}  // namespace

void FramePipeline::CompareDecoded(const streams::DecodedFrame& current,
                                   const twebcamsettings& settings) {
    const bool compare =
        MotionDetectionRuns(settings) || settings.TripwireAsMotion() || settings.CountTripwire();
    // Compared only with a picture of the same full size: 641 and 640 pixels wide shrink to
    // the same quarter, but they are not the same scene.
    if (compare && !previous_quarter_.isNull() && previous_size_ == current.Size()) {
        const auto motion_settings = FetchMotionSettings();
        ComparePictures(previous_quarter_, current.Quarter(), false, settings, *motion_settings);
    }
    previous_quarter_ = current.Quarter();
    previous_size_ = current.Size();
}

void FramePipeline::AnalyseDecodedFrame(const streams::DecodedFrame& frame, DecodedRoad road) {
    if (thread_.Terminated()) return;
    motion_ = false;
    if (frame.IsNull()) return;
    BeginFrame();
    const bool bitmap_road = road == DecodedRoad::kBitmap;
    std::shared_ptr<const FrameJpeg> jpeg;
    try {
        const auto settings = camera_.Settings();
        CompareDecoded(frame, *settings);
        jpeg = std::make_shared<const FrameJpeg>(frame, kJpegQuality);
        // The pre-alarm buffer keeps bitmap frames as BMP bytes: made only when it keeps this
        // one.
        if (bitmap_road && PrebufferKeeps(*settings)) {
            FeedPrebuffer(vdl::platform::WriteBmp(frame.Full()), *settings);
        }
    } catch (const std::exception&) {
        // A picture that cannot be compared or compressed is dropped; the next goes on.
        return;
    }
    HandOffDecoded(jpeg, road);
}

void FramePipeline::HandOffDecoded(const std::shared_ptr<const FrameJpeg>& jpeg,
                                   DecodedRoad road) {
    const auto full = [jpeg] { return jpeg->Frame().Full(); };
    HandOff([&] { DeliverDecodedFrame(jpeg, road); },
            EveryThirtiethLastPicture([&] { return jpeg->Get(); }, full),
            [this, jpeg, full] { return LastPictureOf(jpeg->Get(), full); });
}

void FramePipeline::DeliverDecodedFrame(const std::shared_ptr<const FrameJpeg>& jpeg,
                                        DecodedRoad road) {
    try {
        OpenWindowAndNote();
        if (motion_) camera_.MotionMarker = true;

        {
            const EventRelease release{*this};
            CameraFrame& event = FrameEvent(jpeg->Frame().Quarter(), nullptr);
            event.decoded = jpeg;
            if (road == DecodedRoad::kBitmap) {
                camera_.Host().BitmapFrameArrived(event);
            } else {
                camera_.Host().JpegFrameArrived(event);
            }
        }
        if (road == DecodedRoad::kBitmap) {
            // Compressed on the camera's thread by the file work, not here. The frame is the
            // analysing thread's, alive until its file work is done.
            RecordFrame([this] { FlushBitmapPrebuffer(); },
                        [&jpeg, this](bool alarm_recording) {
                            if (alarm_recording) {
                                WriteFrame(vdl::platform::EncodeJpeg(jpeg->Frame().Full(),
                                                                     kAlarmRecordingQuality),
                                           frame_time_);
                            } else {
                                WriteFrame(*jpeg->Get(), frame_time_);
                            }
                        });
        }
        NoteLastPicture();
        RaiseAlarms(*frame_settings_);
        delivery_errors_.Succeeded();
    } catch (const std::exception& e) {
        NoteDeliveryFailure(e);
    }
}

}  // namespace vdl::engine
