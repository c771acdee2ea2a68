#pragma once
// The latest frame of each camera decoded at the sizes it is shown at, each size once. A frame
// arrives with its JPEG bytes and a quarter-size picture (decoded on the camera thread for the
// motion comparison); the views ask for the smallest decode that still covers what they show,
// and every view showing the same frame at the same scale gets the same shared picture.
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
    // one; other scales are decoded (or, for a frame that arrived decoded, scaled from its
    // full picture) once per frame and kept until the camera's next frame.
    // Raises VdlError when the bytes do not decode.
    QImage Picture(const vdl::engine::CameraFrame& frame, int denom);

    // Decodes made so far (for the benchmark and tests).
    int DecodeCount() const { return decodes_; }

  private:
    struct Entry {
        std::shared_ptr<const std::vector<std::uint8_t>> bytes;
        std::shared_ptr<const vdl::engine::FrameJpeg> decoded;
        QImage scaled[4];  // 1/1, 1/2, 1/4, 1/8
    };
    std::vector<Entry> entries_;
    int decodes_ = 0;
};

}  // namespace vdl::ui
