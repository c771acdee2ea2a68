#pragma once
// What a drag out of the camera grid or the live picture carries: 0 for the marked cameras
// (a drag from the grid), a positive number for one camera (a drag from the live picture).
#include <optional>

class QMimeData;

namespace vdl::ui {

struct tdraggedwebcam {
    static constexpr const char* kMimeType = "application/x-vardolin-camera";
    int camera = 0;

    // The drag's data; the receiver owns it.
    QMimeData* ToMime() const;
    // nullopt when the data carries no camera.
    static std::optional<tdraggedwebcam> FromMime(const QMimeData* data);
};

}  // namespace vdl::ui
