/*
 * Shows the progress of an operation that calls it step by step: Begin, then SetLabel, SetBar and
 * Cancelled as the work goes on, and End to hide it. A click on the button sets cancelled_, and
 * Cancelled lets Qt deliver such clicks before it reads the flag.
 */
#include "ui/tprogress.h"

#include <algorithm>

#include <QCoreApplication>
#include <QVBoxLayout>

namespace vdl::ui {

Tprogress::Tprogress(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint),
      bar_(new QProgressBar(this)),
      label_(new QLabel(this)),
      button_(new QPushButton(QStringLiteral("Peru"), this)) {
    setObjectName(QStringLiteral("progress"));
    bar_->setObjectName(QStringLiteral("ProgressBar1"));
    bar_->setRange(0, 100);
    label_->setObjectName(QStringLiteral("Label1"));
    label_->setTextFormat(Qt::PlainText);
    button_->setObjectName(QStringLiteral("Button1"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar_);
    layout->addWidget(label_);
    layout->addWidget(button_, 0, Qt::AlignHCenter);
    connect(button_, &QPushButton::clicked, this, [this] { Button1Click(); });
    resize(360, 120);
}

void Tprogress::Begin(const std::string& caption) {
    // The dialog is reused, so a cancel from the previous run must not stop this one.
    cancelled_ = false;
    setWindowTitle(QString::fromStdString(caption));
    bar_->setValue(0);
    label_->clear();
    show();
}

void Tprogress::SetLabel(const std::string& text) {
    label_->setText(QString::fromStdString(text));
    // Painted at once, since the operation may not return to the event loop before its next step.
    label_->repaint();
}

void Tprogress::SetBar(int percent) {
    // Closing the dialog with Escape hides it without setting cancelled_, so the next step brings
    // it back.
    if (isHidden()) show();
    bar_->setValue(std::clamp(percent, 0, 100));
}

bool Tprogress::Cancelled() {
    // Runs whatever events are pending, not just the button's, so other handlers can run inside
    // this call.
    QCoreApplication::processEvents();
    return cancelled_;
}

void Tprogress::End() {
    hide();
}

}  // namespace vdl::ui
