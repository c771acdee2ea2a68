/*
 * Wraps Qt's font dialog as a plain child widget and adds a colour button and its own Ok and
 * cancel buttons. Execute loads the starting choice into the controls, runs the dialog modally and
 * reads them back through Current; the colour lives in colour_, as the font widget has no place
 * for it.
 */
#include "ui/preferences/tfontdialog.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/preferences/captionpreview.h"
#include "ui/modalrun.h"

namespace vdl::ui {

Tfontdialog::Tfontdialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Tfontdialog"));
    setWindowTitle(QStringLiteral("Valitse fontti"));
    font_ = new QFontDialog(this);
    // A QFontDialog is a window by default; the Widget flag makes it lie inside this layout.
    font_->setWindowFlags(Qt::Widget);
    // Its own buttons would close only the inner part, and a native dialog could not be embedded.
    font_->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    colour_button_ = new QPushButton(QStringLiteral("Väri..."), this);
    colour_button_->setObjectName(QStringLiteral("ColourButton"));
    connect(colour_button_, &QPushButton::clicked, this, [this] { ChooseColour(); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Ok"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Peru"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addWidget(colour_button_);
    row->addStretch(1);
    row->addWidget(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(font_, 1);
    layout->addLayout(row);
}

void Tfontdialog::SetColour(std::uint32_t bgr) {
    // Only the low 24 bits count as colour, so the button and Colour() agree.
    colour_ = bgr & 0xFFFFFF;
    const QColor c = ColourOfBgr(colour_);
    colour_button_->setStyleSheet(QStringLiteral("background-color: %1").arg(c.name()));
}

void Tfontdialog::ChooseColour() {
    const auto picked = RunModalCall(
        [this] { return QColorDialog::getColor(ColourOfBgr(colour_), this, windowTitle()); });
    // getColor returns an invalid colour on cancel, which keeps the old one.
    if (picked && picked->isValid()) SetColour(BgrOfColour(*picked));
}

FontChoice Tfontdialog::Current() const {
    const QFont f = font_->currentFont();
    FontChoice out;
    out.name = f.family().toStdString();
    // pointSize() is -1 for a font sized in pixels, so 10 stands in for it.
    out.size = f.pointSize() > 0 ? f.pointSize() : 10;
    out.style = (f.bold() ? kFontBold : 0) | (f.italic() ? kFontItalic : 0) |
                (f.underline() ? kFontUnderline : 0) | (f.strikeOut() ? kFontStrikeOut : 0);
    out.colour = colour_;
    return out;
}

std::optional<FontChoice> Tfontdialog::Execute(const std::string& title, const FontChoice& start) {
    setWindowTitle(QString::fromStdString(title));
    QFont font(QString::fromStdString(start.name), start.size > 0 ? start.size : 10);
    font.setBold((start.style & kFontBold) != 0);
    font.setItalic((start.style & kFontItalic) != 0);
    font.setUnderline((start.style & kFontUnderline) != 0);
    font.setStrikeOut((start.style & kFontStrikeOut) != 0);
    font_->setCurrentFont(font);
    SetColour(start.colour);
    // The controls keep the abandoned choice after a cancel, but the next Execute overwrites them.
    if (!RunModalAccepted(*this)) return std::nullopt;
    return Current();
}

}  // namespace vdl::ui
