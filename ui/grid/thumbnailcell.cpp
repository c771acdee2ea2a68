/*
 * Paints one camera cell from a ready-made state, in layers: bevel, name, thumbnail, mark border,
 * LED, and last the no-connection banner over them. Everything but the banner is drawn with the
 * origin moved to the cell's corner. Offsets count from the cell's edges, so the name band keeps
 * its height and the LED its size while the thumbnail takes up any growth.
 */
#include "ui/grid/thumbnailcell.h"

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QPalette>

#include "engine/camera/recordingwindow.h"

namespace vdl::ui {

QColor StatusLedColour(bool running, int mode, const QColor& shadow) {
    if (!running) return shadow;
    switch (mode) {
        case vdl::engine::kModeMonitor:
            return {255, 255, 0};
        case vdl::engine::kModeMotion:
            return {255, 0, 255};
        case vdl::engine::kModeRecordAll:
            return {0, 255, 0};
        case vdl::engine::kModeNoMotion:
            return {255, 0, 0};
        default:
            return shadow;
    }
}

namespace {

// A one-pixel frame from (l, t) to (r, b) inclusive: light on the left and top, dark on the
// right and bottom.
void Frame3D(QPainter& p, int l, int t, int r, int b, const QColor& light, const QColor& dark) {
    p.setPen(light);
    p.drawLine(l, t, r, t);
    p.drawLine(l, t, l, b);
    // Drawn second, the dark pen takes the two shared corners, (r, t) and (l, b).
    p.setPen(dark);
    p.drawLine(r, t, r, b);
    p.drawLine(l, b, r, b);
}

}  // namespace

void DrawBevel(QPainter& p, const QRect& rect, const QColor& colour) {
    const QPalette pal = QApplication::palette();
    const QColor light = pal.color(QPalette::Light);
    const QColor shadow = pal.color(QPalette::Dark);
    p.fillRect(rect, colour);
    Frame3D(p, rect.left() + 2, rect.top() + 2, rect.right() - 2, rect.bottom() - 2, light, shadow);
    // Swapping the two colours makes this frame look sunken. Its bottom edge leaves room for the
    // name below.
    Frame3D(p, rect.left() + 4, rect.top() + 4, rect.right() - 5, rect.bottom() - 21, shadow,
            light);
}

void DrawThumbnailCell(QPainter& p, const QRect& cell, const ThumbnailCellState& s,
                       const QImage& banner) {
    const QPalette pal = QApplication::palette();
    const QColor face = pal.color(QPalette::Button);
    const QColor shadow = pal.color(QPalette::Dark);
    const int w = cell.width();
    const int h = cell.height();
    p.save();
    p.translate(cell.topLeft());
    const QRect local(0, 0, w, h);
    DrawBevel(p, local, s.enabled ? face : QColor(Qt::gray));

    // Name band (6, h - 16) to (w - 16, h - 4).
    const QRect band(QPoint(6, h - 16), QPoint(w - 17, h - 5));
    // A QRect built from two points includes both. In a 100 by 80 cell the band covers x 6 to 83
    // and y 64 to 75, and the LED starts at x 84, so the name stops short of it.
    p.fillRect(band, s.enabled ? face : shadow);
    QFont font("Arial");
    font.setPixelSize(9);
    p.setFont(font);
    p.setPen(s.motion_marker ? QColor(Qt::red) : pal.color(QPalette::ButtonText));
    p.setClipRect(band);
    p.drawText(band, Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(s.name));
    // Without this the thumbnail would be clipped to the name band.
    p.setClipping(false);

    // Thumbnail (6, 6) to (w - 6, h - 22).
    if (!s.thumbnail.isNull()) p.drawImage(QRect(QPoint(6, 6), QPoint(w - 7, h - 23)), s.thumbnail);

    if (s.marked) {
        p.setPen(pal.color(QPalette::Highlight));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(QPoint(1, 1), QPoint(w - 3, h - 1)));
        p.drawRect(QRect(QPoint(2, 2), QPoint(w - 4, h - 2)));
    }
    if (s.led) {
        const QRect led(QPoint(w - 16, h - 16), QPoint(w - 9, h - 9));
        p.fillRect(led, *s.led);
        p.setPen(Qt::black);
        p.setBrush(Qt::NoBrush);
        p.drawRect(led);
    }
    p.restore();
    // The restore above undid the shift, so the cell's own position is added again here. For a
    // cell 80 high with its top at 0 the banner is stretched over y 40 to 55.
    if (s.connection_lost && !banner.isNull()) {
        const int m = cell.top() + h / 2;
        p.drawImage(QRect(QPoint(cell.left() + 5, m), QPoint(cell.right() - 5, m + 15)), banner);
    }
}

}  // namespace vdl::ui
