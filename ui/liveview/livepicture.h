#pragma once
// What the live view's picture control shows, kept as state and drawn in its paint event: the
// picture (shared with the frame it came from), its turn, the motion frames and the
// no-connection banner.
#include <vector>

#include <QImage>
#include <QRect>

class QPainter;

namespace vdl::ui {

struct LivePicture {
    QImage picture;             // any size; stretched into the control
    bool turned = false;        // draw turned by 180 degrees
    std::vector<QRect> motion;  // in control coordinates
    // The motion frames are drawn over the banner (plain pictures) or under it (enhanced).
    bool banner_over_motion = false;
    QImage banner;  // drawn at 10,150 when not null
};

// Draws the picture stretched into the rectangle (0, 0, size), then frames and banner.
void RenderLivePicture(QPainter& painter, const LivePicture& scene, QSize size);

// The same onto a new 24-bit bitmap of that size (for copying and saving what is shown).
QImage RenderLivePicture(const LivePicture& scene, QSize size);

}  // namespace vdl::ui
