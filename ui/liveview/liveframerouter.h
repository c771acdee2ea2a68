#pragma once
// FrameArrived: every camera's delivered frame passes here on the main thread (from the camera
// manager's OnFrame) and goes on to the views that show it. The live view repaints only for
// the current camera on the "Kuva" page; the multi-camera page skips frames by the skip count;
// a camera's grid thumbnail is refreshed at most once a second.
#include <functional>
#include <optional>

#include "engine/camera/camerahost.h"
#include "platform/clock.h"
#include "ui/liveview/framerules.h"

namespace vdl::engine {
class tmaincontext;
class twebcammanager;
}  // namespace vdl::engine

namespace vdl::ui {

class CameraGrid;
class LiveView;

class LiveFrameRouter {
  public:
    LiveFrameRouter(vdl::engine::tmaincontext& context, vdl::engine::twebcammanager& manager,
                    vdl::platform::Clock& clock = vdl::platform::SystemClock());

    void SetLiveView(LiveView* view) { live_ = view; }
    void SetCameraGrid(CameraGrid* grid) { grid_ = grid; }

    // The page of the main area, nullopt while the main area is hidden. Without it the
    // "Kuva" page is taken as shown.
    std::function<std::optional<MainPage>()> VisiblePage;
    // A frame of the current camera was recorded: the recordings browser lists again at its
    // next use.
    std::function<void()> NoteNewRecording;
    // The multi-camera page's skip count and whether it applies to the current camera too.
    std::function<int()> SkipCount;
    std::function<bool()> SkipCurrent;
    // Every open display window, before the page rules; each window applies the skip count
    // with counters of its own.
    std::function<void(const vdl::engine::CameraFrame&, bool current, int skip_count,
                       bool skip_current)>
        DisplayWindowsFrame;
    // The multi-camera page's cells of the camera, for a frame the page's skip lets through.
    std::function<void(const vdl::engine::CameraFrame&)> MultiCamFrame;
    // The quick bar's button of the camera, last (for every frame that is not skipped).
    std::function<void(const vdl::engine::CameraFrame&)> QuickBarFrame;
    // Never raises: a frame that fails is simply not shown.
    void FrameArrived(const vdl::engine::CameraFrame& frame);

  private:
    void Deliver(const vdl::engine::CameraFrame& frame);

    vdl::engine::tmaincontext& context_;
    vdl::engine::twebcammanager& manager_;
    vdl::platform::Clock& clock_;
    LiveView* live_ = nullptr;
    CameraGrid* grid_ = nullptr;
    FrameSkipRules skips_;
    ThumbnailThrottle thumbnails_;
};

}  // namespace vdl::ui
