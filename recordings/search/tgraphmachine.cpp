/*
 * Draws the search picture into one QImage that lives as long as the object. The axis, ticks and
 * texts are placed from the scale's row and the window's end; bars grow up or down from the middle
 * line, in columns counted from Origin(). DrawBar publishes the picture after every bar, while
 * DrawTimeAxis leaves that to a later Publish call.
 */
#include "recordings/search/tgraphmachine.h"

#include <cmath>

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>

#include "platform/datetime.h"
#include "platform/finnish.h"
#include "recordings/format/stamps.h"

namespace vdl::rec {

namespace {

using vdl::platform::DecodeDateTime;
using vdl::platform::LocalDateTime;

constexpr double kDayMs = 86'400'000.0;

LocalDateTime At(double start, std::int64_t offset_ms) {
    // The start is rounded to a whole millisecond before the offset is added, so floating error
    // does not grow from label to label.
    const auto start_ms = std::llround(start * kDayMs);
    return DecodeDateTime(static_cast<double>(start_ms + offset_ms) / kDayMs);
}

std::string LabelText(SearchScale scale, const LocalDateTime& t) {
    if (scale == SearchScale::Week) return TwoDigits(t.month) + "/" + TwoDigits(t.day);
    return TwoDigits(t.hour) + ":" + TwoDigits(t.minute);
}

// A vertical run of pixels from y0 towards y1, y1 itself left out.
void VerticalLine(QPainter& p, int x, int y0, int y1, const QColor& colour) {
    if (y0 == y1) return;
    // Upward, y0 itself is painted and y1 is not: from 100 to 95 the run starts at 96 and covers
    // five rows, 96 to 100.
    const int top = y0 < y1 ? y0 : y1 + 1;
    const int rows = y0 < y1 ? y1 - y0 : y0 - y1;
    p.fillRect(x, top, 1, rows, colour);
}

}  // namespace

std::vector<std::string> AxisLabelTexts(SearchScale scale, double end) {
    const ScaleRow& row = ScaleRowOf(scale);
    std::vector<std::string> texts;
    // The last label falls on the window's end: on the day scale, 4 steps of 6 hours make 24.
    for (int i = 0; i < row.labels; ++i)
        texts.push_back(LabelText(scale, At(end - row.length_days, i * row.label_step_ms)));
    return texts;
}

tgraphmachine::tgraphmachine(SearchScale scale, int width, int height, PublishHook publish)
    : bitmap_(width, height, QImage::Format_RGB32),
      publish_(std::move(publish)),
      scale_(scale),
      row_(ScaleRowOf(scale)) {
    // A new QImage has undefined pixels, so it must be filled before anything is drawn.
    bitmap_.fill(Qt::white);
}

void tgraphmachine::Publish() {
    if (publish_) publish_(bitmap_);
}

// The height counts only for upward bars; downward ones always reach to the axis. A column outside
// the picture draws nothing but still publishes. The painter's block closes before Publish, so the
// hook receives a picture with no painter active on it.
void tgraphmachine::DrawBar(bool upward, const QColor& colour, std::int64_t column, int height) {
    const int x = Origin() + static_cast<int>(column);
    if (x >= 0 && x < bitmap_.width()) {
        QPainter p(&bitmap_);
        if (upward)
            VerticalLine(p, x, MiddleY(), MiddleY() - height, colour);
        else
            VerticalLine(p, x, MiddleY(), AxisY(), colour);
    }
    Publish();
}

void tgraphmachine::DrawTimeAxis(double end) {
    const int h = bitmap_.height();
    const int x0 = Origin();
    QPainter p(&bitmap_);
    p.fillRect(x0, AxisY(), row_.columns, 1, Qt::black);
    QPen dashed(Qt::black, 0, Qt::DashLine);
    p.setPen(dashed);
    // drawLine includes its end point, hence the - 1, which keeps the line as long as the axis.
    p.drawLine(x0, MiddleY(), x0 + row_.columns - 1, MiddleY());
    // Ticks stand 10, 20 or 72 pixels apart, depending on the scale. The <= adds the closing tick
    // at the line's end.
    for (int i = 0; i <= row_.ticks; ++i)
        VerticalLine(p, x0 + i * (row_.columns / row_.ticks), h - 35, h - 45, Qt::black);

    QFont font("Arial");
    font.setPointSize(7);
    p.setFont(font);
    p.setPen(Qt::black);
    p.setBackgroundMode(Qt::OpaqueMode);
    p.setBackground(Qt::white);
    const QFontMetrics metrics(font);
    const auto text_at = [&](int x, int y, const std::string& text) {
        const QString q = QString::fromStdString(text);
        const QRect box(x, y, metrics.horizontalAdvance(q), metrics.height());
        // The white box wipes what lies beneath the text, so texts must come after the lines.
        p.fillRect(box, Qt::white);
        p.drawText(box, Qt::AlignLeft | Qt::AlignTop, q);
    };
    const double start = end - row_.length_days;
    // One gap fewer than labels: 600 / 4 = 150 pixels on the hour scale, which equals 15 minutes
    // at 6'000 ms per column.
    const int label_step = row_.columns / (row_.labels - 1);
    const auto labels = AxisLabelTexts(scale_, end);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const int x = x0 + static_cast<int>(i) * label_step;
        text_at(x - metrics.horizontalAdvance(QString::fromStdString(labels[i])) / 2, h - 20,
                labels[i]);
    }
    text_at(10, 30, "Ruudut");
    text_at(10, 60, "Tiedostot");
    const LocalDateTime from = At(start, 0);
    const LocalDateTime to = At(end, 0);
    text_at(10, 3,
            "Näyttää" + vdl::platform::FormatShortTime(from) + " " +
                vdl::platform::FormatShortDate(from) + " to " +
                vdl::platform::FormatShortTime(to) + " " + vdl::platform::FormatShortDate(to));
}

}  // namespace vdl::rec
