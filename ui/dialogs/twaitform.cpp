#include "ui/dialogs/twaitform.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vdl::ui {

Twaitform::Twaitform(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint),
      Label1_(new QLabel(QString::fromUtf8(kWaitformLine), this)) {
    setObjectName(QStringLiteral("Twaitform"));
    setWindowTitle(QStringLiteral("Pysäytän kamerat..."));
    Label1_->setObjectName(QStringLiteral("Label1"));
    Label1_->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->addWidget(Label1_);
}

QString Twaitform::Line() const {
    return Label1_->text();
}

}  // namespace vdl::ui
