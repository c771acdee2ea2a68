/*
 * Shows a legend of the status colours, one row for each recording mode of a running camera and
 * one for a stopped camera. The constructor does all the work, and the colours come from
 * StatusLedColour, so the legend follows any change made there.
 */
#include "ui/cameralist/tledcolors.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/camera/recordingwindow.h"
#include "ui/grid/thumbnailcell.h"

namespace vdl::ui {

Tledcolors::Tledcolors(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ledcolors"));
    setWindowTitle(QStringLiteral("TilaLEDin värit"));
    // The dialog palette's dark shade is passed to StatusLedColour for every row, so the result
    // can follow the desktop theme.
    const QColor shadow = palette().color(QPalette::Dark);
    struct Row {
        bool running;
        int mode;
        const char* text;
    };
    const Row rows[] = {
        {true, vdl::engine::kModeRecordAll, "Tallennus päällä"},
        {true, vdl::engine::kModeMotion, "Tallenna jos liikettä"},
        {true, vdl::engine::kModeNoMotion, "Tallenna jos ei liikettä"},
        {true, vdl::engine::kModeMonitor, "Tallennus pois päältä"},
        {false, 0, "Kamera pysäytetty"},
    };
    auto* grid = new QGridLayout;
    int r = 0;
    for (const Row& row : rows) {
        auto* led = new QLabel(this);
        // Names count from 1 and grid rows from 0: the first row holds Led1, and the stopped
        // camera's row 4 holds Led5.
        led->setObjectName(QStringLiteral("Led%1").arg(r + 1));
        led->setFixedSize(12, 12);
        // Without this the label would not paint its own background, and the Window colour set
        // below would not show.
        led->setAutoFillBackground(true);
        QPalette p = led->palette();
        p.setColor(QPalette::Window, StatusLedColour(row.running, row.mode, shadow));
        led->setPalette(p);
        led->setFrameStyle(QFrame::Box | QFrame::Plain);
        grid->addWidget(led, r, 0);
        grid->addWidget(new QLabel(QString::fromUtf8(row.text), this), r, 1);
        ++r;
    }
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
}

}  // namespace vdl::ui
