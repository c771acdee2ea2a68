/*
 * Settles the values a comparison will use while the object is built, so that its readers need no
 * checks or conversions later. The constructor keeps the given record unchanged beside the
 * corrected numbers and brings both bitmaps to one pixel format. The change ratio and the cell
 * sides are then derived from the corrected numbers, not from the record.
 */
#include "analysis/cameramotionsettings.h"

#include <algorithm>
#include <utility>

namespace vdl::analysis {

namespace {

// As a cell side, this puts a picture of up to 9999 pixels each way into a single cell.
constexpr std::int64_t kOneCell = 9999;

std::int32_t OrDefault(std::int32_t v, std::int32_t def) {
    return v > 0 ? v : def;
}

// An image already in the right format is shared, not copied; a null one becomes nullptr, so a
// pointer test is enough afterwards.
std::shared_ptr<const QImage> As24Bit(std::shared_ptr<const QImage> image) {
    if (!image || image->isNull()) return nullptr;
    if (image->format() == QImage::Format_BGR888) return image;
    // Converted once here so that no comparison converts it again.
    return std::make_shared<const QImage>(image->convertToFormat(QImage::Format_BGR888));
}

}  // namespace

CameraMotionSettings::CameraMotionSettings()
    : CameraMotionSettings(tmotionsettingsrec::Defaults(), false, nullptr, nullptr) {}

CameraMotionSettings::CameraMotionSettings(const tmotionsettingsrec& values, bool use_mask,
                                           std::shared_ptr<const QImage> mask,
                                           std::shared_ptr<const QImage> tripwire,
                                           std::uint8_t min_brightness)
    : values_(values),
      cell_size_(OrDefault(values.CellSize(), tmotionsettingsrec::kDefaultCellSize)),
      threshold_(OrDefault(values.Threshold(), tmotionsettingsrec::kDefaultThreshold)),
      sensitivity_(
          std::min(OrDefault(values.Sensitivity(), tmotionsettingsrec::kDefaultSensitivity),
                   tmotionsettingsrec::kMaxValue)),
      use_mask_(use_mask),
      mask_(As24Bit(std::move(mask))),
      tripwire_(As24Bit(std::move(tripwire))),
      min_brightness_(min_brightness == 0 ? kDefaultMinBrightness : min_brightness) {}

// With sensitivity capped at 25 the result is at least 1.04; the shortcut for equal sums in
// CompareCells applies only from 1 up.
double CameraMotionSettings::ChangeRatio() const {
    return (26.0 - static_cast<double>(sensitivity_)) * 0.04 + 1.0;
}

std::int64_t CameraMotionSettings::CellSide() const {
    return cell_size_ == tmotionsettingsrec::kWholePictureCellSize ? kOneCell : cell_size_;
}

// Cell size 24 gives a side of 96, while 25 gives 100 and therefore one cell.
std::int64_t CameraMotionSettings::FileCellSide() const {
    const std::int64_t side = 4 * static_cast<std::int64_t>(cell_size_);
    return side == tmotionsettingsrec::kWholePictureCellSize ? kOneCell : side;
}

}  // namespace vdl::analysis
