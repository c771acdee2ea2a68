/*
 * Builds the about box and draws the picture it shares with the splash window. ProductPicture
 * paints everything in code, so it needs no image file but does need a running GUI application.
 * The dialog is assembled once in its constructor; afterwards just two clicks matter, the link
 * calling open_page and "Ok" closing the box.
 */
#include "ui/dialogs/taboutbox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/version/versionrule.h"

namespace vdl::ui {

QPixmap ProductPicture() {
    QPixmap p(364, 160);
    QPainter g(&p);
    // Runs from top to bottom over the full height of 160; a changed picture height must be
    // changed here and in the text boxes too.
    QLinearGradient sky(0, 0, 0, 160);
    sky.setColorAt(0, QColor(16, 40, 80));
    sky.setColorAt(1, QColor(40, 90, 150));
    g.fillRect(p.rect(), sky);
    g.setPen(Qt::white);
    QFont f(QStringLiteral("Sans"), 28, QFont::Bold);
    g.setFont(f);
    g.drawText(QRect(0, 30, 364, 60), Qt::AlignCenter, QStringLiteral("Vardolin"));
    f.setPointSize(12);
    f.setBold(false);
    // The painter holds its own copy of the font, so the smaller, lighter one takes effect only
    // when set again.
    g.setFont(f);
    // Starts at 90, where the box of the name above ends (30 + 60).
    g.drawText(QRect(0, 90, 364, 30), Qt::AlignCenter, QStringLiteral("Professional"));
    g.end();
    return p;
}

TAboutBox::TAboutBox(const std::string& site, std::function<void()> open_page, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("Tietoa Vardolinista"));
    auto* layout = new QVBoxLayout(this);
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("ProgramIcon"));
    picture->setPixmap(ProductPicture());
    layout->addWidget(picture);
    // The digits are passed with their length, so they need not end in a null character.
    auto* product = new QLabel(
        QStringLiteral("Vardolin Professional ") +
            QString::fromUtf8(vdl::engine::StampDigits(vdl::engine::kVersionStamp).data(),
                              static_cast<qsizetype>(
                                  vdl::engine::StampDigits(vdl::engine::kVersionStamp).size())),
        this);
    product->setObjectName(QStringLiteral("ProductName"));
    product->setTextFormat(Qt::PlainText);
    layout->addWidget(product);
    // Without a site there is no link line at all, rather than a button with no text.
    if (!site.empty()) {
        auto* link = new QPushButton(QString::fromStdString(site), this);
        link->setObjectName(QStringLiteral("WebLink"));
        link->setFlat(true);
        link->setCursor(Qt::PointingHandCursor);
        // The callback is copied into the connection because the parameter is gone once the
        // constructor returns; an empty one makes the click do nothing.
        connect(link, &QPushButton::clicked, this, [open_page] {
            if (open_page) open_page();
        });
        layout->addWidget(link);
    }
    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    // Enter presses this button.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    layout->addLayout(row);
}

}  // namespace vdl::ui
