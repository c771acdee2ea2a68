#pragma once
// The quick bar's pictures: the 92 x 72 button frame (a raised outer bevel around a sunken
// inner one), a camera button with its thumbnail and the red motion mark, and the 16-line
// grip. The colours are the classic button colours, fixed so every desktop draws the same.
#include <optional>

#include <QColor>
#include <QImage>
#include <QRect>

class QPainter;

namespace vdl::ui {

inline constexpr int kQuickButtonWidth = 92;
inline constexpr int kQuickButtonHeight = 72;
inline constexpr int kQuickBarBand = 18;  // the free band beside the buttons
inline constexpr int kQuickBarGrip = 16;  // the grip's width within it

struct QuickBarColours {
    static QColor Face() { return QColor(0xF0, 0xF0, 0xF0); }
    static QColor Highlight() { return QColor(0xFF, 0xFF, 0xFF); }
    static QColor Shadow() { return QColor(0xA0, 0xA0, 0xA0); }
    static QColor Text() { return QColor(0, 0, 0); }
};

QImage BuildButtonFrame();

// The frame with the thumbnail stretched into (6, 6)-(86, 66), stretched over rect; a colour
// other than the button text colour frames rect 4 pixels in (the camera saw motion).
void DrawCameraButton(QPainter& painter, const QImage& frame, const QRect& rect,
                      const QColor& colour, const std::optional<QImage>& thumbnail);

// Sixteen lines in face, highlight and shadow colours by turn: horizontal lines (a bar docked
// left or right) from left + 2 to right - 1, or vertical ones from top + 2 to bottom - 1.
void DrawGrip(QPainter& painter, const QRect& band, bool horizontal);

}  // namespace vdl::ui
