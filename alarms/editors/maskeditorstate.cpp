/*
 * Loads, paints, overlays and saves the red-and-white mask. MouseDown and a held MouseMove both go
 * through PaintBrush, which writes straight into the bitmap; nothing reaches the file until Save.
 */
#include "alarms/editors/maskeditorstate.h"

#include <algorithm>

#include "alarms/editors/motionbitmapfiles.h"

namespace vdl::alarms {

MaskEditorState::MaskEditorState(QImage picture, std::filesystem::path mask_file)
    : picture_(std::move(picture)), file_(std::move(mask_file)) {
    mask_ = LoadEditorBitmap(file_);
}

QRect MaskEditorState::PaintBrush(int x, int y) {
    const int n = brush_;
    // std::clamp needs its upper bound at or above 0, so the brush must not exceed the bitmap.
    // With width 320, brush 8 and x 2, left would be -2 and becomes 0.
    const int left = std::clamp(x - n / 2, 0, mask_.width() - n);
    const int top = std::clamp(y - n / 2, 0, mask_.height() - n);
    const std::uint8_t b = tool_ == MaskTool::Mask ? 0 : 255;
    const std::uint8_t g = b;
    const std::uint8_t r = 255;
    for (int row = top; row < top + n; ++row) {
        std::uint8_t* line = mask_.scanLine(row);
        for (int col = left; col < left + n; ++col) {
            line[3 * col] = b;
            line[3 * col + 1] = g;
            line[3 * col + 2] = r;
        }
    }
    return QRect(left, top, n, n);
}

void MaskEditorState::MouseDown(int x, int y, bool left) {
    if (left) painting_ = true;
    PaintBrush(x, y);
    changed_ = true;
}

void MaskEditorState::MouseMove(int x, int y) {
    if (painting_) PaintBrush(x, y);
}

void MaskEditorState::MouseUp(bool left) {
    if (left) painting_ = false;
}

void MaskEditorState::Clear() {
    mask_ = WhiteBitmap();
    changed_ = true;
}

void MaskEditorState::Restore() {
    mask_ = LoadEditorBitmap(file_);
    changed_ = true;
}

void MaskEditorState::Save() {
    SaveEditorBitmap(file_, mask_);
    // Reached only when the save did not throw, so a failed save still counts as an unsaved
    // change.
    changed_ = false;
}

QImage MaskEditorState::View() const { return OverlayRed(picture_, mask_); }

}  // namespace vdl::alarms
