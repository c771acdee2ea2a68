#pragma once
// Everything one camera's comparisons need, as one immutable value. The camera builds a new
// one whenever its settings, its mask or tripwire bitmap or the program's minimum brightness
// change, and its acquisition thread holds it as std::shared_ptr<const CameraMotionSettings>:
// a comparison never reads a settings buffer that another thread writes.
//
// Where the fields come from:
//   cell size, threshold, sensitivity: the camera settings record (twebcamsettings) at +5396,
//       +5400 and +5404, int32 each, 0 meaning the default (2, 5, 17);
//   use mask: twebcamsettings +7269 (UseMask);
//   mask and tripwire: the camera's bitmaps loaded from mask.bmp and tripwire.bmp in its data
//       folder (LoadMotionBitmap), nullptr when the camera has none;
//   minimum brightness: EXTRA1 +534 (MotionMinBrightness), 0 read as 6 as start-up does.
#include <cstdint>
#include <memory>

#include <QImage>

#include "analysis/tmotionsettingsrec.h"

namespace vdl::analysis {

class CameraMotionSettings {
  public:
    static constexpr std::uint8_t kDefaultMinBrightness = 6;

    // Default values, no mask, no tripwire, minimum brightness 6.
    CameraMotionSettings();
    CameraMotionSettings(const tmotionsettingsrec& values, bool use_mask,
                         std::shared_ptr<const QImage> mask, std::shared_ptr<const QImage> tripwire,
                         std::uint8_t min_brightness = kDefaultMinBrightness);

    // The values as given.
    const tmotionsettingsrec& Values() const { return values_; }

    // The values the comparisons use: a stored value of 0 or less is the default (a cell
    // size of 0 would otherwise divide by zero; a threshold of 0 would call two identical
    // pictures motion), and a sensitivity above 25 is 25 (from 27 on, the change ratio falls
    // below 1 and two identical pictures would differ).
    std::int32_t CellSize() const { return cell_size_; }
    std::int32_t Threshold() const { return threshold_; }
    std::int32_t Sensitivity() const { return sensitivity_; }

    // R = (26 - sensitivity) x 0.04 + 1: a cell changed when its brighter mean exceeds its
    // darker one by more than this factor (sensitivity 1: 2.0, 17: 1.36, 25: 1.04).
    double ChangeRatio() const;
    // D = 3 x minimum brightness, on the scale of a cell mean (R + G + B, 0..765): a cell
    // darker than this in both pictures never changes.
    double DarkLimit() const { return 3.0 * min_brightness_; }
    // Cell side for the quarter-size pictures of the camera threads: the cell size, 100
    // meaning one cell for any picture.
    std::int64_t CellSide() const;
    // Cell side for the two-file comparison: 4 x cell size, where 100 (cell size 25) means the
    // whole picture.
    std::int64_t FileCellSide() const;
    // Motion when the score reaches this.
    std::int64_t MotionScore() const { return 4 * static_cast<std::int64_t>(threshold_); }

    bool UseMask() const { return use_mask_; }
    // 24-bit bitmaps or nullptr.
    const QImage* Mask() const { return mask_.get(); }
    const QImage* Tripwire() const { return tripwire_.get(); }
    std::uint8_t MinBrightness() const { return min_brightness_; }

  private:
    tmotionsettingsrec values_;
    std::int32_t cell_size_;
    std::int32_t threshold_;
    std::int32_t sensitivity_;
    bool use_mask_;
    std::shared_ptr<const QImage> mask_;
    std::shared_ptr<const QImage> tripwire_;
    std::uint8_t min_brightness_;
};

}  // namespace vdl::analysis
