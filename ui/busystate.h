#pragma once
// The busy indicator shared by long operations: kinds 4/5 a camera operation begins/ends,
// 12/13 a disk operation, 14/15 another operation, 18 a query. A beginning clears the abort
// request. ToolButton9 shows its busy picture while a camera operation runs.
#include <functional>

#include "engine/settings/tmaincontext.h"

namespace vdl::ui {

enum BusyKind : int {
    kCameraBusyBegin = 4,
    kCameraBusyEnd = 5,
    kDiskBusyBegin = 12,
    kDiskBusyEnd = 13,
    kOtherBusyBegin = 14,
    kOtherBusyEnd = 15,
    kBusyQuery = 18,
};

class BusyState {
  public:
    // show_camera_busy(true): busy picture; (false): idle picture and the normal cursor.
    // disk_done: a disk operation ended (the recordings browser reloads its thumbnails).
    BusyState(vdl::engine::tmaincontext& context, std::function<void(bool)> show_camera_busy,
              std::function<void()> disk_done = {});
    // True for the beginnings and the query.
    bool SetBusyState(int kind);

  private:
    vdl::engine::tmaincontext& context_;
    std::function<void(bool)> show_camera_busy_;
    std::function<void()> disk_done_;
};

}  // namespace vdl::ui
