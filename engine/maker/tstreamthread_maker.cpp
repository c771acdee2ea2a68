// The acquisition thread's drivers for the maker libraries, controls and capture devices:
// the Zor library (type 3), the Vivotek control (6, 7, 10, 18, 20), the ACTi control (11) and
// capture devices (9). None needs a window: each component runs on this thread, and its
// events come from its own reader thread and only set flags or hand a frame over.
#include <exception>

#include "engine/camera/tstreamthread.h"
#include "engine/camera/twebcam.h"
#include "engine/camera/twebcamsettings.h"
#include "engine/capture/capturedriver.h"
#include "engine/maker/controldrivers.h"
#include "engine/maker/tnvunifiedcontrol.h"
#include "engine/maker/tvitaminctrl.h"
#include "engine/maker/zordriver.h"
#include "engine/settings/tmaincontext.h"
#include "platform/datetime.h"
#include "platform/finnish.h"

namespace vdl::engine {

using vdl::platform::ThreadPriority;

// The drivers are static, so the returned pointer stays valid after the call. A type not listed
// gives null.
const tstreamthread::TypeDriver* tstreamthread::MakerDriverOf(std::int32_t type) {
    static const TypeDriver kZor = &tstreamthread::RunZorDriver;
    static const TypeDriver kVitamin = &tstreamthread::RunVitaminDriver;
    static const TypeDriver kUnified = &tstreamthread::RunUnifiedDriver;
    static const TypeDriver kCapture = &tstreamthread::RunCaptureDevice;
    switch (type) {
        case 3:
            return &kZor;
        case 6:
        case 7:
        case 10:
        case 18:
        case 20:
            return &kVitamin;
        case 9:
            return &kCapture;
        case 11:
            return &kUnified;
        default:
            return nullptr;
    }
}

void tstreamthread::AnalyseBitmapFrame() {
    pipeline_->AnalyseBitmapFrame(frame_stream_);
}

void tstreamthread::AnalyseDibFrame() {
    pipeline_->AnalyseDibFrame(frame_stream_);
}

void tstreamthread::AnalyseBitmapPicture(const streams::DecodedFrame& frame) {
    pipeline_->AnalyseBitmapPicture(frame);
}

// The counter starts at the full interval instead of zero, so the first frame of the connection is
// already due to be written as lastpic.jpg.
void tstreamthread::StartBitmapConnection() {
    pipeline_->SetBitmapFrameCounter(FramePipeline::kBitmapLastPictureEvery);
}

void tstreamthread::LogMakerError(const std::string& message) {
    if (maker_error_logged_) return;
    // The flag is set even when the error log is off and nothing gets written, so turning the log
    // on later does not bring the message back while the flag stands.
    maker_error_logged_ = true;
    LogRefusedPicture(message);
}

void tstreamthread::LogRefusedPicture(const std::string& message) {
    LogRefusedPictureOf(settings_->Name(), message);
}

// The camera name is a parameter, so the line need not use the name in settings_. A line reads as
// local time, " - ", camera name, " > " and the message.
void tstreamthread::LogRefusedPictureOf(const std::string& camera_name,
                                        const std::string& message) {
    if (!context_->ErrorLog.Enabled.load()) return;
    const auto now = vdl::platform::ToLocal(camera_.Clock().Now());
    context_->ErrorLog.Add(vdl::platform::FormatLongTime(now) + " - " + camera_name + " > " +
                           message);
}

// The common frame around the control and capture drivers. The driver runs on this thread and
// returns when its attempt is over. Whatever it throws stops here, so the watchdog is switched off
// on both ways out and the caller gets kPause after a failure just as after a normal end.
tstreamthread::AfterDriver tstreamthread::WithNormalPriority(void (*driver)(maker::MakerHost&)) {
    SetPriority(ThreadPriority::kNormal);
    EnableWatchdog(true);
    // This must come before the driver runs, since the driver may deliver its first frame at once.
    StartBitmapConnection();
    try {
        driver(*this);
    } catch (...) {
    }
    EnableWatchdog(false);
    return AfterDriver::kPause;
}

tstreamthread::AfterDriver tstreamthread::RunZorDriver() {
    // The library paces itself: normal priority, no watchdog.
    SetPriority(ThreadPriority::kNormal);
    // A failed logon, library load or picture arrives here as an exception and ends the attempt
    // like a normal return. The driver has marked the connection state itself where that applies.
    try {
        maker::RunZorStream(*this);
    } catch (...) {
    }
    return AfterDriver::kPause;
}

tstreamthread::AfterDriver tstreamthread::RunVitaminDriver() {
    // The lambda captures nothing, as it must convert to a plain function pointer; all it needs
    // comes through host. The control lives for one attempt, and its destructor closes the stream
    // even when the driver throws.
    return WithNormalPriority([](maker::MakerHost& host) {
        maker::TVitaminCtrl control;
        maker::RunVitaminControl(host, control,
                                 maker::VitaminControlMode(host.Settings().ConnectionType()));
    });
}

tstreamthread::AfterDriver tstreamthread::RunUnifiedDriver() {
    // As with the Vitamin control, a new control for each attempt means that no property, switch
    // or old picture carries over to the next connection.
    return WithNormalPriority([](maker::MakerHost& host) {
        maker::TnvUnifiedControl control;
        maker::RunUnifiedControl(host, control);
    });
}

tstreamthread::AfterDriver tstreamthread::RunCaptureDevice() {
    // This driver makes its own objects, so it is passed directly without a lambda.
    return WithNormalPriority(&capture::RunCaptureDevice);
}

}  // namespace vdl::engine
