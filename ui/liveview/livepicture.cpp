/*
 * Paints a LivePicture scene in layers: the stretched picture first, then motion frames and banner
 * in the order the scene asks for. The second form runs the first on a bitmap, so a copy matches
 * the control.
 */
#include "ui/liveview/livepicture.h"

#include <QPainter>

namespace vdl::ui {

namespace {

void DrawMotion(QPainter& p, const LivePicture& scene) {
    if (scene.motion.empty()) return;
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::red, 1));
    // A one-pixel pen draws the right and bottom edges one pixel outside the rectangle; the
    // adjustment keeps the frame inside its cell.
    for (const QRect& r : scene.motion) p.drawRect(r.adjusted(0, 0, -1, -1));
    p.restore();
}

void DrawBanner(QPainter& p, const LivePicture& scene) {
    if (!scene.banner.isNull()) p.drawImage(QPoint(10, 150), scene.banner);
}

}  // namespace

void RenderLivePicture(QPainter& p, const LivePicture& scene, QSize size) {
    if (scene.picture.isNull() || size.isEmpty()) return;
    const QRect target(QPoint(0, 0), size);
    if (scene.turned) {
        // The destination (w - 1, h - 1) to (-1, -1): the picture turned by 180 degrees.
        p.save();
        // At 640 x 480 the corner (0, 0) lands on (640, 480) and the opposite corner on (0, 0).
        p.translate(size.width(), size.height());
        p.rotate(180);
        p.drawImage(target, scene.picture);
        p.restore();
    } else {
        p.drawImage(target, scene.picture);
    }
    if (scene.banner_over_motion) {
        DrawMotion(p, scene);
        DrawBanner(p, scene);
    } else {
        DrawBanner(p, scene);
        DrawMotion(p, scene);
    }
}

QImage RenderLivePicture(const LivePicture& scene, QSize size) {
    QImage out(size, QImage::Format_RGB32);
    out.fill(Qt::black);
    {
        // The painter must be finished before the bitmap is converted, hence the inner block.
        QPainter p(&out);
        RenderLivePicture(p, scene, size);
    }
    return out.convertToFormat(QImage::Format_BGR888);
}

}  // namespace vdl::ui
