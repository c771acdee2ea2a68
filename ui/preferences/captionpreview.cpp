/*
 * Draws a sample of a camera caption from its settings. CaptionPreviewText expands the template
 * for a fixed sample camera, and DrawCaptionPreview paints the text with the font from CaptionFont
 * and the stored colours turned into Qt's. The functions share no state; the caller carries the
 * text from one step to the next.
 */
#include "ui/preferences/captionpreview.h"

#include <QFontMetrics>
#include <QPainter>

#include "engine/helpers/captions.h"
#include "platform/error.h"

namespace vdl::ui {

// Bits above the 24th are masked off: 0x000080FF gives red 255, green 128, blue 0.
QColor ColourOfBgr(std::uint32_t bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

std::uint32_t BgrOfColour(const QColor& c) {
    return static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8) |
           (static_cast<std::uint32_t>(c.blue()) << 16);
}

QFont CaptionFont(const vdl::engine::tcaptionsettingsrec& c) {
    QFont font(QString::fromStdString(c.FontName()));
    // Qt takes point sizes above zero, so a stored 0 or negative size is drawn at 10 points.
    font.setPointSize(c.FontSize() > 0 ? c.FontSize() : 10);
    const auto style = c.FontStyle();
    font.setBold((style & vdl::engine::tcaptionsettingsrec::kBold) != 0);
    font.setItalic((style & vdl::engine::tcaptionsettingsrec::kItalic) != 0);
    font.setUnderline((style & vdl::engine::tcaptionsettingsrec::kUnderline) != 0);
    font.setStrikeOut((style & vdl::engine::tcaptionsettingsrec::kStrikeOut) != 0);
    return font;
}

PreviewText CaptionPreviewText(const std::string& tmpl, double date_time) {
    try {
        return {vdl::engine::expandcaption(tmpl, kPreviewCamera, kPreviewAddress, date_time),
                false};
    } catch (const vdl::platform::VdlError&) {
        return {tmpl, true};
    }
}

QImage DrawCaptionPreview(QSize size, const vdl::engine::tcaptionsettingsrec& c,
                          const std::string& text) {
    // A new QImage holds uninitialised pixels, so the fill must come before the painting.
    QImage strip(size, QImage::Format_RGB32);
    strip.fill(QColor(0xC0, 0xC0, 0xC0));  // silver
    QPainter p(&strip);
    const QFont font = CaptionFont(c);
    p.setFont(font);
    const QString shown = QStringLiteral("  ") + QString::fromStdString(text) + QStringLiteral("  ");
    const QFontMetrics metrics(font);
    // Measured with the padded text, so the background covers the blanks on both sides too.
    const QRect box(QPoint(10, 10), QSize(metrics.horizontalAdvance(shown), metrics.height()));
    if (!c.Transparent())
        p.fillRect(box, ColourOfBgr(static_cast<std::uint32_t>(c.BackgroundColor())));
    p.setPen(ColourOfBgr(static_cast<std::uint32_t>(c.FontColor())));
    p.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shown);
    return strip;
}

}  // namespace vdl::ui
