/*
 * Shows one picture at a time, scaled for the zoom mode and centred in a scrollable box, with two
 * bevels around it where PlaceBevels allows them. ShowPicture finds the target size, has
 * AtShownSize scale the picture and then updates the widgets. The layout is redone only while
 * laid_out_ is unset or when the target size changes, so pictures of one size following each other
 * keep the scroll position.
 */
#include "ui/player/framebox.h"

#include <algorithm>

#include <QScrollBar>

#include "platform/av/imageframe.h"
#include "platform/pictureroom.h"
#include "ui/liveview/zoomgeometry.h"

namespace vdl::ui {

FrameBox::FrameBox(QWidget* parent)
    : QScrollArea(parent),
      canvas_(new QWidget),
      image_(new QLabel(canvas_)),
      inner_(new QFrame(canvas_)),
      outer_(new QFrame(canvas_)) {
    setObjectName(QStringLiteral("ScrollBox1"));
    canvas_->setAutoFillBackground(true);
    outer_->setObjectName(QStringLiteral("Bevel9"));
    outer_->setFrameStyle(QFrame::Box | QFrame::Raised);
    inner_->setObjectName(QStringLiteral("Bevel8"));
    inner_->setFrameStyle(QFrame::Box | QFrame::Sunken);
    image_->setObjectName(QStringLiteral("Image1"));
    image_->raise();
    inner_->hide();
    outer_->hide();
    image_->hide();
    setWidget(canvas_);
    // ShowPicture sizes the canvas itself; a canvas stretched to the viewport could not be
    // scrolled over a larger picture.
    setWidgetResizable(false);
}

QImage FrameBox::AtShownSize(const QImage& picture, QSize size) {
    // A picture already at the target size is shared as it is, in its own format.
    if (picture.size() == size) return picture;
    // swscale reads a run past each row of the picture: one without that room (the player's
    // decoded pictures have it) is copied first.
    QImage source = vdl::platform::WithRoom(picture, picture.format());
    auto frame = vdl::platform::av::FrameOverImage(source);
    // When no frame can be made over the picture's own format, an RGB32 copy is tried once; a
    // second failure gives a null picture.
    if (!frame) {
        source = vdl::platform::WithRoom(picture, QImage::Format_RGB32);
        frame = vdl::platform::av::FrameOverImage(source);
        if (!frame) return {};
    }
    return pool_.Fill(size, QImage::Format_RGB32, [&](std::uint8_t* top_row, int stride) {
        return scaler_.Convert(*frame, size.width(), size.height(), top_row, stride);
    });
}

bool FrameBox::ShowPicture(const QImage& picture, int zoom_mode) {
    const QSize box = BoxSize();
    const auto target = ZoomTargetSize(picture.size(), zoom_mode, box);
    if (!target) return false;
    QImage shown = AtShownSize(picture, *target);
    // Both refusals come before any widget is touched, so the picture shown before stays.
    if (shown.isNull()) return false;
    if (image_->size() != *target) laid_out_ = false;
    if (!laid_out_) {
        canvas_->resize(std::max(box.width(), target->width()),
                        std::max(box.height(), target->height()));
        horizontalScrollBar()->setValue(0);
        verticalScrollBar()->setValue(0);
        image_->setGeometry(QRect(CentredOrigin(box, *target), *target));
        inner_->hide();
        outer_->hide();
    }
    displayed_ = std::move(shown);
    image_->setPixmap(QPixmap::fromImage(displayed_));
    // Hidden bevels are tried again with each picture, as the box may have changed since.
    // isHidden() reads the bevel's own flag, so bevels already placed in a window not yet on
    // screen do not count as hidden.
    if (!laid_out_ || inner_->isHidden()) {
        const BevelPlacement b = PlaceBevels(box, *target);
        if (b.visible) {
            // A pixel narrower than the live view's bevels.
            inner_->setGeometry(b.inner.adjusted(0, 0, -1, -1));
            outer_->setGeometry(b.outer.adjusted(0, 0, -1, -1));
            outer_->show();
            inner_->show();
            image_->raise();
        } else {
            inner_->hide();
            outer_->hide();
        }
    }
    image_->show();
    laid_out_ = true;
    return true;
}

}  // namespace vdl::ui
