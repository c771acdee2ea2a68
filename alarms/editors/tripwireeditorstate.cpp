/*
 * Turns one press, drag and release into one straight line on the tripwire bitmap. The optional
 * points press_ and drag_ carry the gesture: MouseUp draws only when both are set, and View uses
 * the same pair for the preview.
 */
#include "alarms/editors/tripwireeditorstate.h"

#include <QPainter>
#include <QPen>

#include "alarms/editors/motionbitmapfiles.h"

namespace vdl::alarms {

TripwireEditorState::TripwireEditorState(QImage picture, std::filesystem::path tripwire_file)
    : picture_(std::move(picture)), file_(std::move(tripwire_file)) {
    bitmap_ = LoadEditorBitmap(file_);
}

void TripwireEditorState::MouseDown(int x, int y) {
    press_ = QPoint(x, y);
    // Drops the last drag point, so a click without movement cannot draw to an old end point.
    drag_.reset();
}

void TripwireEditorState::MouseMove(int x, int y) {
    // Moves without a press are ignored; during a drag each move replaces the end point.
    if (press_) drag_ = QPoint(x, y);
}

bool TripwireEditorState::MouseUp() {
    const bool draw = press_ && drag_;
    if (draw) {
        QPainter p(&bitmap_);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(QColor(255, 0, 0), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(*press_, *drag_);
    }
    press_.reset();
    drag_.reset();
    return draw;
}

void TripwireEditorState::Clear() { bitmap_ = WhiteBitmap(); }

void TripwireEditorState::Save() { SaveEditorBitmap(file_, bitmap_); }

QImage TripwireEditorState::View() const {
    QImage view = OverlayRed(picture_, bitmap_);
    if (press_ && drag_) {
        QPainter p(&view);
        p.setPen(QPen(QColor(255, 0, 0), 3, Qt::DotLine));
        p.drawLine(*press_, *drag_);
    }
    return view;
}

}  // namespace vdl::alarms
