/*
 * Keeps the camera, disk and other busy flags of the shared context and passes the camera state on
 * to the busy picture. The flags are plain booleans, not counters: one end clears its flag however
 * many beginnings came before.
 */
#include "ui/busystate.h"

namespace vdl::ui {

BusyState::BusyState(vdl::engine::tmaincontext& context, std::function<void(bool)> show_camera_busy,
                     std::function<void()> disk_done)
    : context_(context),
      show_camera_busy_(std::move(show_camera_busy)),
      disk_done_(std::move(disk_done)) {}

bool BusyState::SetBusyState(int kind) {
    bool result = false;
    switch (kind) {
        case kCameraBusyBegin:
            context_.AbortRequested = false;
            context_.CameraBusy = true;
            result = true;
            break;
        case kCameraBusyEnd:
            context_.CameraBusy = false;
            break;
        case kDiskBusyBegin:
            context_.AbortRequested = false;
            context_.DiskBusy = true;
            result = true;
            break;
        case kDiskBusyEnd:
            context_.DiskBusy = false;
            // Called after DiskBusy is cleared, so the callback already finds the disk idle.
            if (disk_done_) disk_done_();
            break;
        case kOtherBusyBegin:
            context_.AbortRequested = false;
            context_.OtherBusy = true;
            result = true;
            break;
        case kOtherBusyEnd:
            context_.OtherBusy = false;
            break;
        case kBusyQuery:
            result = true;
            break;
        default:
            break;
    }
    // Runs for unknown kinds too. A disk end while a camera operation runs shows the busy picture
    // again; with no camera operation it shows the idle one. A query can only confirm busy, it
    // does not reset the picture.
    if (show_camera_busy_) {
        if (context_.CameraBusy)
            show_camera_busy_(true);
        else if (kind != kBusyQuery)
            show_camera_busy_(false);
    }
    return result;
}

}  // namespace vdl::ui
