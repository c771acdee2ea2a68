#pragma once
// The picture area of the player and its slaves: a scroll box with the picture fitted by the
// zoom mode, centred, and framed by two bevels when it leaves room for them. The picture
// control is laid out again only when the shown size changes. A picture is brought to the
// shown size in one bicubic swscale pass (the ffmpeg program's own scaling) into reused
// buffers.
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QScrollArea>

#include "engine/streams/picturepool.h"
#include "platform/av/bgrscaler.h"

namespace vdl::ui {

class FrameBox final : public QScrollArea {
    Q_OBJECT

  public:
    explicit FrameBox(QWidget* parent = nullptr);

    // Shows the picture at the size the mode gives for the box; false when it cannot be
    // shown (an empty picture, a box too small).
    bool ShowPicture(const QImage& picture, int zoom_mode);
    // The next picture is laid out afresh (zoom change, resize).
    void Invalidate() { laid_out_ = false; }

    const QImage& Displayed() const { return displayed_; }
    QSize BoxSize() const { return viewport()->size(); }
    QRect ImageGeometry() const { return image_->geometry(); }
    bool BevelsVisible() const { return !inner_->isHidden() && !outer_->isHidden(); }
    QRect Bevel8Geometry() const { return inner_->geometry(); }
    QRect Bevel9Geometry() const { return outer_->geometry(); }

  private:
    // The picture at `size` (as it is when it has that size already); null when it cannot
    // be made.
    QImage AtShownSize(const QImage& picture, QSize size);

    QWidget* canvas_;
    QLabel* image_;
    QFrame* inner_;  // Bevel8
    QFrame* outer_;  // Bevel9
    QImage displayed_;
    bool laid_out_ = false;
    vdl::platform::av::BgrScaler scaler_{SWS_BICUBIC, AV_PIX_FMT_BGRA};
    vdl::engine::streams::PicturePool pool_{4};
};

}  // namespace vdl::ui
