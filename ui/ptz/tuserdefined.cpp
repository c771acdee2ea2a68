/*
 * Builds a four-column grid of buttons once and relabels it for each camera. The constructor
 * leaves every button blank and disabled; Build then sets caption, hint and enabled state, and a
 * click travels through Bclick to the SendExtraKey callback with the button's number.
 */
#include "ui/ptz/tuserdefined.h"

#include <QCloseEvent>
#include <QGridLayout>

namespace vdl::ui {

Tuserdefined::Tuserdefined(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("userdefined"));
    setWindowTitle(QStringLiteral("Extrafunktiot"));
    auto* grid = new QGridLayout(this);
    for (int n = 1; n <= kButtons; ++n) {
        auto* b = new QPushButton(this);
        b->setObjectName(QStringLiteral("Button%1").arg(n));
        b->setEnabled(false);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, [this, n] { Bclick(n); });
        // Row and column come from the zero-based number: button 6 gives 5 / 4 = 1 and 5 % 4 = 1,
        // the second place of the second row.
        grid->addWidget(b, (n - 1) / 4, (n - 1) % 4);
        buttons_[static_cast<std::size_t>(n - 1)] = b;
    }
}

void Tuserdefined::Build(const std::array<vdl::engine::textrafunctionrec, kButtons>& entries) {
    entries_ = entries;
    for (int n = 1; n <= kButtons; ++n) {
        const auto& e = entries_[static_cast<std::size_t>(n - 1)];
        QPushButton& b = Button(n);
        b.setText(QString::fromStdString(e.Name()));
        b.setToolTip(QString::fromStdString(e.Description()));
        b.setEnabled(e.Enabled());
    }
}

void Tuserdefined::Bclick(int n) {
    if (SendExtraKey) SendExtraKey(n);
}

void Tuserdefined::closeEvent(QCloseEvent* event) {
    QDialog::closeEvent(event);
    if (OnClosed) OnClosed();
}

}  // namespace vdl::ui
