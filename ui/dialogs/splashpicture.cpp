/*
 * Picks the splash picture and draws it centred on a light grey window that shows as a border.
 */
#include "ui/dialogs/splashpicture.h"

#include <QImage>
#include <QPainter>

#include "ui/dialogs/taboutbox.h"

namespace vdl::ui {

namespace {

QPixmap Framed(const QPixmap& picture, int margin) {
    // The margin counts on both sides: the built-in 364 x 160 with margin 3 gives 370 x 166.
    QPixmap window(picture.width() + 2 * margin, picture.height() + 2 * margin);
    window.fill(QColor(192, 192, 192));
    QPainter g(&window);
    g.drawPixmap(margin, margin, picture);
    g.end();
    return window;
}

}  // namespace

QPixmap SplashPicture(const std::filesystem::path& program_folder) {
    const QImage own(QString::fromStdString((program_folder / "splash.jpg").string()));
    // The image is also null when the file exists but cannot be decoded, so a damaged one falls
    // back to the built-in picture.
    if (!own.isNull()) return Framed(QPixmap::fromImage(own), 4);
    return Framed(ProductPicture(), 3);
}

}  // namespace vdl::ui
