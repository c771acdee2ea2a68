/*
 * Shows the state of a print job in a modal dialog and lets the user finish or drop it. Fill
 * copies the printer object's values into labels, draws the sketch and remembers the printer;
 * ShowFor does this and then runs the dialog. The button handlers act on the remembered printer,
 * so it has to outlive the window's use of it. The labels are a snapshot and change only at the
 * next Fill.
 */
#include "ui/printing/tprintstatus.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "recordings/printing/printstatus.h"
#include "ui/modalrun.h"

namespace vdl::ui {

Tprintstatus::Tprintstatus(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Tprintstatus"));
    setWindowTitle(QStringLiteral("Tulostuksen tila"));
    Image1_ = new QLabel(this);
    Image1_->setObjectName(QStringLiteral("Image1"));
    Image1_->setFixedSize(vdl::rec::kSketchSize, vdl::rec::kSketchSize);
    auto* values = new QGridLayout;
    // Adds one caption and value pair at grid row r and returns the value label, which Fill writes
    // to later. The object name goes on the value, not the caption.
    const auto row = [this, values](const char* name, const QString& text, int r) {
        values->addWidget(new QLabel(text, this), r, 0);
        auto* v = new QLabel(this);
        v->setObjectName(QString::fromLatin1(name));
        values->addWidget(v, r, 1);
        return v;
    };
    orientation_ = row("Orientation", QStringLiteral("Orientaatio"), 0);
    columns_ = row("Columns", QStringLiteral("Sarakkeet"), 1);
    rows_ = row("Rows", QStringLiteral("Rivit"), 2);
    per_page_ = row("PerPage", QStringLiteral("Yhteensä sivua kohden"), 3);
    used_ = row("Used", QStringLiteral("Nykyiset kuvat"), 4);

    auto* close = new QPushButton(QStringLiteral("Sulje"), this);
    close->setObjectName(QStringLiteral("Button1"));
    Button2_ = new QPushButton(QStringLiteral("Peruuta tulostus"), this);
    Button2_->setObjectName(QStringLiteral("Button2"));
    Button3_ = new QPushButton(QStringLiteral("Lähetä tulostimelle"), this);
    Button3_->setObjectName(QStringLiteral("Button3"));
    // Closing this way touches no job: the page in progress stays open and can take more pictures.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button2_, &QPushButton::clicked, this, [this] {
        // The pointer is null until the first Fill, so a click before that only closes the window.
        if (printer_) printer_->AbortJob();
        accept();
    });
    connect(Button3_, &QPushButton::clicked, this, [this] {
        // Ends the job before the window closes, while AbortJob above is the path that drops it.
        if (printer_) printer_->EndJob();
        accept();
    });
    auto* top = new QHBoxLayout;
    top->addWidget(Image1_);
    top->addLayout(values);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(close);
    buttons->addWidget(Button2_);
    buttons->addWidget(Button3_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
}

void Tprintstatus::Fill(vdl::rec::tacprinter& printer) {
    printer_ = &printer;
    const auto texts = vdl::rec::PrintStatusValues(printer);
    orientation_->setText(QString::fromStdString(texts.orientation));
    columns_->setText(QString::fromStdString(texts.columns));
    rows_->setText(QString::fromStdString(texts.rows));
    per_page_->setText(QString::fromStdString(texts.per_page));
    used_->setText(QString::fromStdString(texts.used));
    // With no cell used there is nothing to send or cancel, so both job buttons are disabled; one
    // picture is enough to enable them.
    const bool open = printer.CellsUsed() > 0;
    Button2_->setEnabled(open);
    Button3_->setEnabled(open);
    Image1_->setPixmap(QPixmap::fromImage(
        vdl::rec::DrawPrintStatusSketch(printer.Rows(), printer.Columns(), printer.CellsUsed(),
                                        printer.Landscape(), palette().color(QPalette::Button))));
}

void Tprintstatus::ShowFor(vdl::rec::tacprinter& printer) {
    Fill(printer);
    RunModal(*this);
}

}  // namespace vdl::ui
