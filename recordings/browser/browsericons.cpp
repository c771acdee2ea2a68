/*
 * Paints the icons with QPainter into images first filled with the face colour. MakeBrowserIcons
 * opens one painter per image and lets small helpers draw with fixed pixel coordinates, which fit
 * the 80-pixel cell and leave its lowest rows in the face colour.
 */
#include "recordings/browser/browsericons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

namespace vdl::rec {

namespace {

QImage Blank(QColor face) {
    QImage image(kCellSize, kCellSize, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it must be filled before anything is drawn.
    image.fill(face);
    return image;
}

// A strip of film: dark body with sprocket holes along both edges.
void DrawFilm(QPainter& p) {
    p.fillRect(12, 6, 56, 54, QColor(48, 48, 56));
    // Holes are 4 high at a step of 8, leaving 4 rows of film between them.
    for (int y = 9; y < 58; y += 8) {
        p.fillRect(15, y, 5, 4, QColor(230, 230, 230));
        p.fillRect(60, y, 5, 4, QColor(230, 230, 230));
    }
    p.fillRect(24, 12, 32, 18, QColor(110, 150, 200));
    p.fillRect(24, 35, 32, 18, QColor(110, 150, 200));
}

void DrawFolder(QPainter& p) {
    p.setPen(QColor(150, 110, 20));
    p.setBrush(QColor(240, 200, 80));
    p.drawRect(10, 22, 60, 36);
    // Drawn after the body, so the tab covers the body's top edge where they meet.
    p.drawRect(10, 15, 24, 8);
}

void DrawPage(QPainter& p) {
    p.setPen(QColor(90, 90, 90));
    p.setBrush(Qt::white);
    // The cut corner runs from (50, 6) to (60, 16).
    p.drawPolygon(QPolygon({QPoint(22, 6), QPoint(50, 6), QPoint(60, 16), QPoint(60, 58), QPoint(22, 58)}));
    for (int y = 22; y < 54; y += 7) p.drawLine(28, y, 54, y);
}

void DrawPicture(QPainter& p) {
    p.setPen(QColor(70, 70, 70));
    p.setBrush(QColor(150, 200, 240));
    p.drawRect(10, 10, 60, 46);
    // The outline is for the frame only; the hills and the sun are drawn without one.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 140, 60));
    p.drawPolygon(QPolygon({QPoint(11, 55), QPoint(32, 28), QPoint(46, 44), QPoint(54, 36), QPoint(69, 55)}));
    p.setBrush(QColor(250, 220, 60));
    p.drawEllipse(QPoint(56, 20), 5, 5);
}

void DrawUpArrow(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 90, 170));
    // Symmetric about x = 40 and inside the folder's body, over which it is drawn.
    p.drawPolygon(QPolygon({QPoint(40, 26), QPoint(54, 40), QPoint(45, 40), QPoint(45, 52), QPoint(35, 52),
                            QPoint(35, 40), QPoint(26, 40)}));
}

}  // namespace

BrowserIcons MakeBrowserIcons(QColor face) {
    BrowserIcons icons;
    for (auto& icon : icons) icon = Blank(face);
    {
        // The block ends the painter before the images are returned; the others do the same.
        QPainter p(&icons[kIconRecording]);
        DrawFilm(p);
    }
    {
        QPainter p(&icons[kIconPictureBack]);
        p.setPen(QColor(128, 128, 128));
        // No brush is set, so the inside keeps the face colour. With its one-pixel pen the frame
        // spans columns 2 to 77 and rows 1 to 62.
        p.drawRect(2, 1, 75, 61);
    }
    {
        QPainter p(&icons[kIconFolder]);
        DrawFolder(p);
    }
    {
        QPainter p(&icons[kIconOther]);
        DrawPage(p);
    }
    {
        QPainter p(&icons[kIconPicture]);
        DrawPicture(p);
    }
    {
        QPainter p(&icons[kIconParent]);
        DrawFolder(p);
        DrawUpArrow(p);
    }
    return icons;
}

}  // namespace vdl::rec
