/*
 * Lets the user pick a thumbnail size by example. The constructor builds one button for each
 * kThumbSizeButtons entry, and Fill later finds them again by object name to draw the picture into
 * them. A click stores the size in chosen_ and accepts the dialog, and Execute then returns it.
 */
#include "ui/preferences/tselthumbsize.h"

#include <cstring>

#include <QGridLayout>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>

#include "ui/modalrun.h"

namespace vdl::ui {

Tselthumbsize::Tselthumbsize(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Tselthumbsize"));
    setWindowTitle(QStringLiteral("Valitse pienkuvan koko"));
    auto* grid = new QGridLayout(this);
    int i = 0;
    for (const ThumbSizeButton& b : kThumbSizeButtons) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setFixedSize(b.width, b.height);
        button->setIconSize(QSize(b.picture_width, b.picture_height));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        // Capturing b by reference works because it refers to an element of the namespace-scope
        // array, which outlives the dialog.
        connect(button, &QToolButton::clicked, this, [this, &b] {
            // Stored before accept(), so Execute finds it once the loop ends. This is the outer
            // size: a click on b1 gives 332 x 266, not the picture's 320 x 240.
            chosen_ = {b.width, b.height};
            accept();
        });
        // Three to a row in table order: b6, at i = 3, starts row 1, and b5, at i = 5, ends it,
        // which leaves row 2 for the cancel button.
        grid->addWidget(button, i / 3, i % 3, Qt::AlignCenter);
        ++i;
    }
    auto* cancel = new QPushButton(QStringLiteral("Peru"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    grid->addWidget(cancel, 2, 2, Qt::AlignRight);
}

QToolButton* Tselthumbsize::Button(const char* name) const {
    return findChild<QToolButton*>(QString::fromLatin1(name));
}

void Tselthumbsize::Fill(const QImage& picture) {
    for (const ThumbSizeButton& b : kThumbSizeButtons) {
        QToolButton* button = Button(b.name);
        button->setText(QString());
        // The aspect ratio is ignored so that the picture fills the icon: 1920 x 1080 is squeezed
        // to 320 x 240 on b1.
        QImage shown = picture.isNull()
                           ? QImage(b.picture_width, b.picture_height, QImage::Format_RGB32)
                           : picture.scaled(b.picture_width, b.picture_height,
                                            Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // A QImage made from a size alone has uninitialised pixels, so the placeholder must be
        // painted.
        if (picture.isNull()) shown.fill(Qt::gray);
        button->setIcon(QPixmap::fromImage(shown));
    }
}

std::optional<std::pair<int, int>> Tselthumbsize::Execute(const QImage& picture) {
    Fill(picture);
    if (!RunModalAccepted(*this)) return std::nullopt;
    return chosen_;
}

}  // namespace vdl::ui
