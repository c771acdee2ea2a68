/*
 * Paints one line of black text on a plain coloured strip; the two public functions choose the
 * colour, the text and its left edge.
 */
#include "engine/manager/statusbitmaps.h"

#include <QFont>
#include <QPainter>
#include <QString>

namespace vdl::engine {

namespace {

constexpr int kWidth = 300;
constexpr int kHeight = 32;
constexpr int kTextTop = 5;
constexpr int kFontPoints = 16;

QImage MakeStatusBitmap(const QColor& fill, std::string_view text, int left) {
    QImage image(kWidth, kHeight, QImage::Format_BGR888);
    image.fill(fill);
    QPainter painter(&image);
    // Qt needs its QGuiApplication object before fonts can be used, so these functions must run
    // after it exists.
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(kFontPoints);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // A left edge of 80 leaves 300 - 80 = 220 pixels for the text.
    painter.drawText(QRect(left, kTextTop, kWidth - left, kHeight - kTextTop),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    return image;
}

}  // namespace

QImage MakeOnlineBitmap() {
    return MakeStatusBitmap(QColor(0, 128, 0), kOnlineText, 55);
}

QImage MakeOfflineBitmap() {
    return MakeStatusBitmap(QColor(255, 0, 0), kOfflineText, 80);
}

}  // namespace vdl::engine
