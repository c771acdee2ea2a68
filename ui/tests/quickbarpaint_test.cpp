// The quick bar's pictures, pixel by pixel: the button frame's two bevels, the grip's lines
// and the red motion mark 4 pixels inside a button.
#include "ui/quickbar/quickbarpaint.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace vdl::ui {
namespace {

using C = QuickBarColours;

QColor At(const QImage& img, int x, int y) { return img.pixelColor(x, y); }

TEST(QuickBarPaintTest, ButtonFrameIsARaisedBevelAroundASunkenOne) {
    const QImage f = BuildButtonFrame();
    ASSERT_EQ(f.size(), QSize(92, 72));
    struct Case {
        int x, y;
        QColor colour;
    } cases[] = {
        {0, 0, C::Face()},       {45, 36, C::Face()},       {91, 71, C::Face()},
        {3, 30, C::Highlight()}, {30, 3, C::Highlight()},   // outer: light top and left
        {89, 30, C::Shadow()},   {30, 69, C::Shadow()},     // outer: dark right and bottom
        {5, 30, C::Shadow()},    {30, 5, C::Shadow()},      // inner: dark top and left
        {87, 30, C::Highlight()}, {30, 67, C::Highlight()},  // inner: light right and bottom
        {6, 30, C::Face()},      {86, 30, C::Face()},
    };
    for (const auto& c : cases) EXPECT_EQ(At(f, c.x, c.y), c.colour) << c.x << "," << c.y;
}

TEST(QuickBarPaintTest, GripDrawsSixteenLinesInTurnInsideItsBand) {
    const QColor colours[] = {C::Face(), C::Highlight(), C::Shadow()};
    const QColor background(10, 20, 30);
    for (const bool horizontal : {false, true}) {
        QImage img(60, 60, QImage::Format_RGB32);
        img.fill(background);
        QPainter p(&img);
        const QRect band = horizontal ? QRect(16, 0, 44, 16) : QRect(0, 16, 16, 44);
        DrawGrip(p, band, horizontal);
        p.end();
        for (int i = 0; i < 16; ++i) {
            // Line i at its place, from 2 in to 2 before the band's far side.
            const QPoint mid = horizontal ? QPoint(30, i) : QPoint(i, 40);
            const QPoint first = horizontal ? QPoint(18, i) : QPoint(i, 18);
            const QPoint last = horizontal ? QPoint(58, i) : QPoint(i, 58);
            const QPoint before = horizontal ? QPoint(17, i) : QPoint(i, 17);
            const QPoint after = horizontal ? QPoint(59, i) : QPoint(i, 59);
            EXPECT_EQ(img.pixelColor(mid), colours[i % 3]) << horizontal << " " << i;
            EXPECT_EQ(img.pixelColor(first), colours[i % 3]);
            EXPECT_EQ(img.pixelColor(last), colours[i % 3]);
            EXPECT_EQ(img.pixelColor(before), background);
            EXPECT_EQ(img.pixelColor(after), background);
        }
        const QPoint past = horizontal ? QPoint(30, 16) : QPoint(16, 40);
        EXPECT_EQ(img.pixelColor(past), background);
    }
}

TEST(QuickBarPaintTest, CameraButtonShowsItsThumbnailAndTheMotionMark) {
    const QImage frame = BuildButtonFrame();
    QImage thumb(160, 120, QImage::Format_RGB32);
    thumb.fill(QColor(0, 200, 0));
    const QRect rect(0, 0, 92, 70);  // the toolbar's button less its bottom 2 pixels
    for (const bool motion : {false, true}) {
        QImage img(92, 72, QImage::Format_RGB32);
        img.fill(Qt::blue);
        QPainter p(&img);
        DrawCameraButton(p, frame, rect, motion ? QColor(Qt::red) : C::Text(), thumb);
        p.end();
        EXPECT_EQ(At(img, 46, 35), QColor(0, 200, 0));
        EXPECT_EQ(At(img, 10, 30), QColor(0, 200, 0));
        EXPECT_EQ(At(img, 46, 71), QColor(Qt::blue));  // the 2 pixels below stay
        const QColor mark = motion ? QColor(Qt::red) : QColor(0, 200, 0);
        EXPECT_EQ(At(img, 4, 30) == QColor(Qt::red), motion);
        EXPECT_EQ(At(img, 87, 30) == QColor(Qt::red), motion);
        EXPECT_EQ(At(img, 46, 4) == QColor(Qt::red), motion);
        EXPECT_EQ(At(img, 46, 65) == QColor(Qt::red), motion);
        EXPECT_EQ(At(img, 46, 60), QColor(0, 200, 0));
        (void)mark;
    }
    // No thumbnail: the bare frame.
    QImage img(92, 72, QImage::Format_RGB32);
    QPainter p(&img);
    DrawCameraButton(p, frame, QRect(0, 0, 92, 72), C::Text(), std::nullopt);
    p.end();
    EXPECT_EQ(img, frame);
}

}  // namespace
}  // namespace vdl::ui
