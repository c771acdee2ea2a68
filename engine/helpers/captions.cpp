/*
 * Turns a caption template into text for one camera and moment, and paints such text onto a
 * picture. Expansion walks the template once, hands what stands between "<" and ">" to the tag
 * lookup, and cuts the finished text at the end. Drawing is a separate step that takes text
 * already expanded: it sets the font first, because placement and the background box are both
 * measured from that font. No state is kept between calls.
 */
#include "engine/helpers/captions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QString>

#include "engine/settings/helpermessages.h"
#include "platform/datetime.h"
#include "platform/error.h"
#include "platform/finnish.h"

namespace vdl::engine {

namespace {

// Only the first argument is folded to upper case, so the second must already be in capitals.
// Folding covers ASCII letters alone.
bool SameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char c = a[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != b[i]) return false;
    }
    return true;
}

// A time that cannot be a calendar date (damaged frame stamp, NaN) shows like "no time"
// instead of feeding the calendar arithmetic nonsense: years 1 .. 9999 only.
bool HasTime(double dt) {
    // The upper bound is exclusive: 2958465 is 31 December 9999, so every moment of that day still
    // passes.
    return std::isfinite(dt) && dt != 0 && dt > -693594.0 && dt < 2958466.0;
}

// Fixed-width fields, largest unit first: 7 March 2024 at 09:05:02 gives "20240307090502". The
// range kept by HasTime limits the year to four digits.
std::string SpecDate(const platform::LocalDateTime& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return buf;
}

// Cut to max_chars UTF-8 characters, never through the middle of one.
void CutToChars(std::string& s, std::size_t max_chars) {
    // Counts the bytes that begin a character. With max_chars 2, "aäb" is the bytes a, C3, A4, b:
    // the third start is at index 3, so the cut there keeps both bytes of "ä".
    std::size_t chars = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (chars == max_chars) {
                s.resize(i);
                return;
            }
            ++chars;
        }
    }
}

// Red is in the lowest byte: 0x0000FF is pure red and 0xFF0000 pure blue. The top byte is ignored.
QColor ColorOf(std::int32_t bgr) {
    const auto v = static_cast<std::uint32_t>(bgr);
    return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                  static_cast<int>((v >> 16) & 0xFF));
}

// Font sizes come from a file; keep absurd ones from making every frame crawl.
constexpr int kDefaultPointSize = 8;
constexpr int kMaxPointSize = 400;

}  // namespace

std::string CaptionTagValue(std::string_view tag, const CaptionData& data) {
    const bool has_time = HasTime(data.DateTime);
    platform::LocalDateTime t;
    // Decoded only for a usable time; without one, t is never read and each time tag gives its
    // placeholder.
    if (has_time) t = platform::DecodeDateTime(data.DateTime);
    if (SameNoCase(tag, "SPECDATE")) return has_time ? SpecDate(t) : "YYYYMMDDHHmmss";
    if (SameNoCase(tag, "SHORTDATE")) return has_time ? platform::FormatShortDate(t) : "--/--";
    if (SameNoCase(tag, "LONGDATE")) return has_time ? platform::FormatLongDate(t) : "------";
    if (SameNoCase(tag, "SHORTTIME")) return has_time ? platform::FormatShortTime(t) : "--:--";
    if (SameNoCase(tag, "LONGTIME")) return has_time ? platform::FormatLongTime(t) : "--:--:--";
    if (SameNoCase(tag, "CAMNAME")) return data.CamName;
    if (SameNoCase(tag, "CAMADDRESS")) return data.CamAddress;
    // The brackets are already gone here, so "<FOO>" shows as "FOO" and "<>" as nothing.
    return std::string(tag);
}

std::string expandcaption(std::string_view tmpl, std::string_view cam_name,
                          std::string_view cam_address, double date_time) {
    const CaptionData data{std::string(cam_name), std::string(cam_address), date_time};
    std::string out;
    out.reserve(tmpl.size());
    std::size_t i = 0;
    while (i < tmpl.size()) {
        if (tmpl[i] != '<') {
            out += tmpl[i++];
            continue;
        }
        const std::size_t close = tmpl.find('>', i + 1);
        if (close == std::string_view::npos)
            throw platform::VdlError(std::string(kUnpairedTagMessage));
        // The value goes straight to the output and is not scanned again, so a "<" in a camera
        // name is plain text and cannot raise the unpaired-tag error.
        out += CaptionTagValue(tmpl.substr(i + 1, close - i - 1), data);
        i = close + 1;
    }
    CutToChars(out, 255);
    return out;
}

void drawcaption(QImage& bitmap, std::string_view text, const tcaptionsettingsrec& settings) {
    if (text.empty() || !settings.CaptionOn() || bitmap.isNull()) return;
    QPainter painter;
    if (!painter.begin(&bitmap)) return;

    QFont font(QString::fromStdString(settings.FontName()));
    int size = settings.FontSize();
    if (size <= 0) size = kDefaultPointSize;  // a zeroed record: the system's default size
    font.setPointSize(std::min(size, kMaxPointSize));
    const std::uint8_t style = settings.FontStyle();
    font.setBold((style & tcaptionsettingsrec::kBold) != 0);
    font.setItalic((style & tcaptionsettingsrec::kItalic) != 0);
    font.setUnderline((style & tcaptionsettingsrec::kUnderline) != 0);
    font.setStrikeOut((style & tcaptionsettingsrec::kStrikeOut) != 0);
    painter.setFont(font);
    // Taken from the painter after setFont, so the widths and heights below are those of the font
    // actually drawn on this bitmap.
    const QFontMetrics fm = painter.fontMetrics();

    const QString body = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const QString drawn = QStringLiteral("   ") + body + QStringLiteral("   ");
    const int text_width = fm.horizontalAdvance(drawn);

    int x = 0;
    switch (settings.Placement()) {
        case tcaptionsettingsrec::kCentre:
            // A 640 pixel picture and a 200 pixel text give x = 220.
            x = (bitmap.width() - text_width) / 2;
            break;
        case tcaptionsettingsrec::kRight:
            x = bitmap.width() - fm.horizontalAdvance(QStringLiteral("XXXX") + body);
            break;
        default:
            x = fm.horizontalAdvance(QStringLiteral("X"));
            break;
    }
    // Text wider than the picture would start left of it; from 0 its beginning stays visible and
    // the end runs off.
    if (x < 0) x = 0;
    // The text cell is as high as the font's line; every text has the height of "x".
    const int line_height = fm.height();
    // One line's height is left free at the edge: with a height of 480 and lines of 16, the bottom
    // caption's cell begins at 448 and ends at 464.
    const int y = settings.Bottom() ? bitmap.height() - 2 * line_height : line_height;

    if (!settings.Transparent()) {
        painter.fillRect(QRect(x, y, text_width, line_height), ColorOf(settings.BackgroundColor()));
    }
    painter.setPen(ColorOf(settings.FontColor()));
    // drawText takes the baseline, not the top of the cell, hence the added ascent.
    painter.drawText(QPoint(x, y + fm.ascent()), drawn);
    painter.end();
}

}  // namespace vdl::engine
