#pragma once
// The latest frame of each camera decoded at the sizes it is shown at, each size once. A JPEG
// frame arrives with its bytes and a quarter-size picture (decoded on the camera thread for
// the motion comparison); the views ask for the smallest decode that still covers what they
// show, and every view showing the same frame at the same scale gets the same shared picture.
// A frame that arrived decoded is made at exactly the size shown, in one pass from the
// decoder's own picture (DecodedFrame::Shown), and painted as it is.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QImage>
#include <QSize>

#include "engine/camera/camerahost.h"

namespace vdl::ui {

class DecodedFrames {
  public:
    // The frame's full size: from its JPEG header or its decoded picture, else four times the
    // quarter picture.
    static std::optional<QSize> FullSize(const vdl::engine::CameraFrame& frame);
    // The largest JPEG scale denominator (8, 4, 2 or 1) whose decode is at least `shown`.
    static int DenominatorFor(QSize full, QSize shown);

    // The frame at 1/denom of its size. The quarter comes from the frame itself when it has
    // one; other scales are decoded (or, for a frame that arrived decoded, made from the
    // decoder's picture) once per frame and kept until the camera's next frame.
    // Raises VdlError when the bytes do not decode.
    QImage Picture(const vdl::engine::CameraFrame& frame, int denom);

    // The picture for a view that draws the frame at `shown`: a frame that arrived decoded at
    // exactly that size, a JPEG frame at the smallest decode that covers it.
    // Raises VdlError when the frame cannot be had.
    QImage ForShown(const vdl::engine::CameraFrame& frame, QSize shown);

    // Decodes made so far (for the benchmark and tests).
    int DecodeCount() const { return decodes_; }

  private:
    struct Entry {
        std::shared_ptr<const std::vector<std::uint8_t>> bytes;
        QImage scaled[4];  // 1/1, 1/2, 1/4, 1/8
    };
    std::vector<Entry> entries_;
    int decodes_ = 0;
};

}  // namespace vdl::ui
