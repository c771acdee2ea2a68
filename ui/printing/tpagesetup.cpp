/*
 * A small modal dialog that edits a pair of numbers, the rows and columns of pictures on a page.
 * The constructor builds the two spin boxes and wires the buttons to accept and reject. EditLayout
 * loads the caller's values into the boxes, runs the dialog and copies them back only after
 * acceptance.
 */
#include "ui/printing/tpagesetup.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "ui/modalrun.h"

namespace vdl::ui {

Tpagesetup::Tpagesetup(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Tpagesetup"));
    setWindowTitle(QStringLiteral("Sivun asetukset"));
    auto* group = new QGroupBox(QStringLiteral("Kuvien lukumäärä jokaisella sivulla :"), this);
    rows_ = new QSpinBox(group);
    rows_->setObjectName(QStringLiteral("SpinEdit1"));
    columns_ = new QSpinBox(group);
    columns_->setObjectName(QStringLiteral("SpinEdit2"));
    for (QSpinBox* s : {rows_, columns_}) s->setRange(1, 6);
    auto* line = new QHBoxLayout(group);
    line->addWidget(new QLabel(QStringLiteral("Tulosta kuvat käyttäen"), group));
    line->addWidget(rows_);
    line->addWidget(new QLabel(QStringLiteral("riviä ja"), group));
    line->addWidget(columns_);
    line->addWidget(new QLabel(QStringLiteral("saraketta"), group));

    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("Button1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Peru"), this);
    cancel->setObjectName(QStringLiteral("Button2"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Created without a parent; addLayout below hands it to the dialog's main layout.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
}

bool Tpagesetup::EditLayout(int& rows, int& columns) {
    // The spin boxes clamp to their range: 0 is shown as 1 and 9 as 6, and "Ok" returns the
    // clamped number.
    rows_->setValue(rows);
    columns_->setValue(columns);
    // On cancel the caller's variables stay as they were.
    if (!RunModalAccepted(*this)) return false;
    rows = rows_->value();
    columns = columns_->value();
    return true;
}

}  // namespace vdl::ui
