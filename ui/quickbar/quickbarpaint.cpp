/*
 * Paints the parts of the quick bar: the bevelled empty button, a button with its camera picture
 * and coloured mark, and the striped grip. BuildButtonFrame returns an image of the kind
 * DrawCameraButton takes as its frame. The two functions that draw on a caller's painter restore
 * the pen and hints they change.
 */
#include "ui/quickbar/quickbarpaint.h"

#include <QPainter>

namespace vdl::ui {

QImage BuildButtonFrame() {
    QImage frame(kQuickButtonWidth, kQuickButtonHeight, QImage::Format_RGB32);
    frame.fill(QuickBarColours::Face());
    QPainter p(&frame);
    p.setRenderHint(QPainter::Antialiasing, false);
    // Draws two sides of a rectangle as one open stroke from a through the corner b to d, so two
    // calls with different colours make a bevel.
    const auto line = [&p](const QColor& c, int width, QPoint a, QPoint b, QPoint d) {
        p.setPen(QPen(c, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.drawPolyline(QPolygon({a, b, d}));
    };
    // Raised outside: light on the top and left, dark on the bottom and right.
    line(QuickBarColours::Highlight(), 2, {3, 69}, {3, 3}, {89, 3});
    line(QuickBarColours::Shadow(), 1, {89, 3}, {89, 69}, {3, 69});
    // Sunken inside: the other way round.
    line(QuickBarColours::Shadow(), 1, {5, 67}, {5, 5}, {87, 5});
    line(QuickBarColours::Highlight(), 1, {87, 5}, {87, 67}, {5, 67});
    return frame;
}

void DrawCameraButton(QPainter& painter, const QImage& frame, const QRect& rect,
                      const QColor& colour, const std::optional<QImage>& thumbnail) {
    // Drawing goes to a copy, so the same frame can serve every button.
    QImage button = frame.copy();
    if (thumbnail && !thumbnail->isNull()) {
        QPainter b(&button);
        // The picture is scaled to 80 by 60 whatever its own shape. It covers 6 to 85 across and 6
        // to 65 down, inside the sunken line at 5.
        b.drawImage(QRect(6, 6, 80, 60), *thumbnail);
    }
    painter.drawImage(rect, button);
    // The text colour stands for "no mark", so nothing is drawn over the button then.
    if (colour != QuickBarColours::Text()) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(colour, 1));
        painter.setBrush(Qt::NoBrush);
        const QRect mark = rect.adjusted(4, 4, -4, -4);
        // A one-pixel outline covers one pixel more than the rectangle's size: a width of 9 from 0
        // paints pixels 0 to 9. Taking one off keeps it inside mark.
        painter.drawRect(mark.adjusted(0, 0, -1, -1));
        painter.restore();
    }
}

void DrawGrip(QPainter& painter, const QRect& band, bool horizontal) {
    const QColor colours[] = {QuickBarColours::Face(), QuickBarColours::Highlight(),
                              QuickBarColours::Shadow()};
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const int left = band.left();
    const int top = band.top();
    // One past the last pixel, unlike QRect::right(): left 0 and width 100 give 100, not 99.
    const int right = band.left() + band.width();
    const int bottom = band.top() + band.height();
    for (int i = 0; i < kQuickBarGrip; ++i) {
        painter.setPen(QPen(colours[i % 3], 1));
        // The end point is left out, as the classic line drawing does.
        if (horizontal)
            painter.drawLine(left + 2, top + i, right - 2, top + i);
        else
            painter.drawLine(left + i, top + 2, left + i, bottom - 2);
    }
    painter.restore();
}

}  // namespace vdl::ui
