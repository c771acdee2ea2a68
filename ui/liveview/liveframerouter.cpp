/*
 * Hands each arriving frame to its viewers in a fixed order: display windows, then the live view
 * or the multi-camera page, then the grid thumbnail and the quick bar. The visible page and the
 * skip settings are asked anew for each frame through optional callbacks.
 */
#include "ui/liveview/liveframerouter.h"

#include "engine/settings/tmaincontext.h"
#include "engine/manager/twebcammanager.h"
#include "ui/grid/cameragrid.h"
#include "ui/liveview/liveview.h"

namespace vdl::ui {

LiveFrameRouter::LiveFrameRouter(vdl::engine::tmaincontext& context,
                                 vdl::engine::twebcammanager& manager, vdl::platform::Clock& clock)
    : context_(context), manager_(manager), clock_(clock) {}

void LiveFrameRouter::FrameArrived(const vdl::engine::CameraFrame& frame) {
    try {
        // An exception from one viewer also ends the delivery to those after it, for this frame.
        Deliver(frame);
    } catch (...) {
        // The frame is not shown; the next one comes.
    }
}

void LiveFrameRouter::Deliver(const vdl::engine::CameraFrame& frame) {
    ++context_.FrameCount;
    // Frames count cameras from zero, while CurrentCamera and the manager's lookup count from one.
    const int n = frame.index + 1;
    const bool current = n == context_.CurrentCamera.load();
    // A hidden main area gives nullopt, which matches neither page below; thumbnail and quick bar
    // are still served.
    const std::optional<MainPage> page = VisiblePage ? VisiblePage() : MainPage::Picture;
    const int skip = SkipCount ? SkipCount() : 0;
    const bool skip_current = SkipCurrent && SkipCurrent();
    if (DisplayWindowsFrame) DisplayWindowsFrame(frame, current, skip, skip_current);

    if (page == MainPage::Picture && current && live_) {
        if (auto* camera = manager_.CameraByIndex(n)) {
            // A frame with neither a recorded file nor a quarter picture moves just the gauge.
            if (!frame.last_picture_path.empty() || !frame.picture.isNull()) {
                if (!frame.last_picture_path.empty() && NoteNewRecording) NoteNewRecording();
                if (!frame.last_picture_path.empty() && grid_) grid_->UpdateStatusPanel();
                // The block map belongs to the camera thread, which waits in the hand-off
                // while this runs: read now, never kept.
                // "Korosta Liike" frames the changed cells of the camera's latest comparison.
                if (live_->ShowMotion() && !frame.last_picture_path.empty()) {
                    auto& motion = camera->Motion();
                    live_->ShowFrame(frame, *camera, &motion.Blocks,
                                     motion.HighlightBlockSize.load());
                } else {
                    live_->ShowFrame(frame, *camera, nullptr, 0);
                }
            }
            live_->MotionGauge(frame.no_motion, frame.motion_level);
        }
    } else if (page == MainPage::MultiCamera) {
        // Leaves the whole delivery, so a skipped frame reaches neither thumbnail nor quick bar.
        if (!skips_.Pass(frame.index, current, skip, skip_current)) return;
        if (MultiCamFrame) MultiCamFrame(frame);
    }

    // Due uses up the camera's turn, so the grid is tested first.
    if (grid_ && thumbnails_.Due(frame.index, clock_.Monotonic())) grid_->InvalidateThumbnail(n);
    if (QuickBarFrame) QuickBarFrame(frame);
}

}  // namespace vdl::ui
