/*
 * Draws a level as a row of lit and unlit segments with two yellow mark lines. The setters store
 * state and ask for a repaint; paintEvent turns value and marks into segments by the same
 * rounding, so the two can be compared.
 */
#include "ui/liveview/ledgauge.h"

#include <algorithm>

#include <QMouseEvent>
#include <QPainter>

namespace vdl::ui {

LedGauge::LedGauge(QWidget* parent) : QWidget(parent) {
    setObjectName("MMLEDGauge5");
    setMinimumSize(60, 10);
}

void LedGauge::SetMaximum(int max) {
    max_ = std::max(1, max);
    update();
}
void LedGauge::SetValue(int value) {
    if (value == value_) return;
    value_ = value;
    update();
}
void LedGauge::SetMarks(int mark1, int mark2) {
    mark1_ = mark1;
    mark2_ = mark2;
    update();
}

int LedGauge::LitSegments(int value, int max) {
    if (max <= 0 || value <= 0) return 0;
    if (value >= max) return kSegments;
    // Rounds up, so the smallest positive value lights a segment: 1 of 316 gives (20 + 315) / 316
    // = 1. The wide type keeps the product from overflowing.
    return static_cast<int>((static_cast<long long>(value) * kSegments + max - 1) / max);
}

int LedGauge::MarkSegment(int mark, int max) {
    // Zero-based: a mark of 40 of 316 lights 3 segments and so falls on segment 2; a mark of 0
    // stays on segment 0.
    return std::clamp(LitSegments(mark, max), 1, kSegments) - 1;
}

void LedGauge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    const int lit = LitSegments(value_, max_);
    const double w = double(width()) / kSegments;
    const int m1 = MarkSegment(mark1_, max_);
    const int m2 = MarkSegment(mark2_, max_);
    for (int i = 0; i < kSegments; ++i) {
        const QRectF r(i * w + 1, 2, w - 2, height() - 4);
        // Below the motion mark green, at and above it red.
        const bool over = i >= std::min(m1, m2);
        const QColor on = over ? QColor(255, 0, 0) : QColor(0, 255, 0);
        const QColor off = over ? QColor(64, 0, 0) : QColor(0, 64, 0);
        p.fillRect(r, i < lit ? on : off);
    }
    p.setPen(Qt::yellow);
    for (int m : {m1, m2}) {
        const int x = static_cast<int>(m * w);
        p.drawLine(x, 0, x, height() - 1);
    }
}

void LedGauge::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) emit clicked();
}

}  // namespace vdl::ui
