/*
 * Shows one recording's properties in a small read-only dialog. Fill reads them through the
 * recordings code and copies the texts into the widgets, and ShowFile adds the modal run.
 */
#include "ui/search/tmjpproperties.h"

#include <QEvent>
#include <QFormLayout>
#include <QVBoxLayout>

#include "recordings/search/recordingproperties.h"
#include "ui/modalrun.h"

namespace vdl::ui {

Tmjpproperties::Tmjpproperties(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Tiedoston ominaisuudet");
    setObjectName("Tmjpproperties");
    Edit1_ = new QLineEdit(this);
    Edit1_->setObjectName("Edit1");
    Edit1_->setReadOnly(true);
    size_ = new QLabel(this);
    start_ = new QLabel(this);
    end_ = new QLabel(this);
    // With automatic format detection, a text that looks like markup would be rendered instead of
    // shown as written.
    for (QLabel* label : {size_, start_, end_}) label->setTextFormat(Qt::PlainText);
    Button1_ = new QPushButton("Sulje", this);
    Button1_->setObjectName("Button1");
    auto* form = new QFormLayout;
    form->addRow("Nimi:", Edit1_);
    form->addRow("Koko:", size_);
    form->addRow("Aloitusaika:", start_);
    form->addRow("Lopettamisaika:", end_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(Button1_, 0, Qt::AlignRight);
    connect(Button1_, &QPushButton::clicked, this, &QDialog::accept);
    // A key pressed on "Sulje" closes the window as well.
    Button1_->installEventFilter(this);
    setMinimumWidth(420);
}

void Tmjpproperties::Fill(const std::string& name) {
    // Cleared before the read, which may throw, so the times of an earlier file don't stay.
    start_->clear();
    end_->clear();
    const auto shown = vdl::rec::ReadRecordingProperties(name);
    Edit1_->setText(QString::fromStdString(shown.name));
    // The name is outside text: escaped inside a rich-text tip, so it shows as it is.
    Edit1_->setToolTip("<qt>" + Edit1_->text().toHtmlEscaped() + "</qt>");
    size_->setText(QString::fromStdString(shown.size));
    start_->setText(QString::fromStdString(shown.start));
    end_->setText(QString::fromStdString(shown.end));
}

void Tmjpproperties::ShowFile(const std::string& name) {
    // An exception from here leaves before RunModal, so the window never opens for a file that
    // can't be read.
    Fill(name);
    RunModal(*this);
}

bool Tmjpproperties::eventFilter(QObject* watched, QEvent* event) {
    // Takes any key, not just Enter or Space, while the button has the focus. Returning true stops
    // the button from handling the same key again.
    if (watched == Button1_ && event->type() == QEvent::KeyPress) {
        accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace vdl::ui
