/*
 * Shows how far the loading of the camera list has come. ShowProgress hands the same count and
 * total to both static helpers, so the bar and the label describe the same record. It then paints
 * synchronously, so a loading loop that never returns to the event loop still shows movement.
 */
#include "ui/cameralist/tloadingwc.h"

#include <algorithm>
#include <cstdint>

#include <QVBoxLayout>

namespace vdl::ui {

Tloadingwc::Tloadingwc(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ProgressBar1_(new QProgressBar(this)),
      Label1_(new QLabel(this)) {
    setObjectName(QStringLiteral("loadingwc"));
    setWindowTitle(QStringLiteral("Lataa kamerat..."));
    ProgressBar1_->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1_->setRange(0, 100);
    ProgressBar1_->setTextVisible(false);
    Label1_->setObjectName(QStringLiteral("Label1"));
    Label1_->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ProgressBar1_);
    layout->addWidget(Label1_);
    setFixedWidth(320);
}

int Tloadingwc::Percent(int n, int total) {
    if (total <= 0) return 0;
    // Widened before the multiplication: n * 100 leaves a 32-bit int above 21474836. The division
    // cuts, so record 2 of 3 gives 200 / 3 = 66.
    const std::int64_t p = static_cast<std::int64_t>(n) * 100 / total;
    // A count past the total stays at 100 and a negative one at 0.
    return static_cast<int>(std::clamp<std::int64_t>(p, 0, 100));
}

QString Tloadingwc::LabelText(int n, int total) {
    return QStringLiteral("Lataa kameraa%1 - %2").arg(n).arg(total);
}

void Tloadingwc::ShowProgress(int n, int total) {
    ProgressBar1_->setValue(Percent(n, total));
    Label1_->setText(LabelText(n, total));
    if (isVisible()) repaint();
}

}  // namespace vdl::ui
