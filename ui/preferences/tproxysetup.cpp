/*
 * Edits one ProxyValues in a modal form. Execute copies the caller's values into the controls,
 * runs the dialog and reads the controls back only after it was accepted. The controls are the
 * only store in between, so Fill has to come before Values for the result to reflect the caller's
 * settings.
 */
#include "ui/preferences/tproxysetup.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/modalrun.h"

namespace vdl::ui {

Tproxysetup::Tproxysetup(Prompter& prompter, QWidget* parent) : QDialog(parent), prompter_(prompter) {
    setObjectName(QStringLiteral("Tproxysetup"));
    setWindowTitle(QStringLiteral("Proxyasetukset"));
    auto* f = new QFormLayout(this);
    const auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    CheckBox1_ = new QCheckBox(QStringLiteral("Käytä proxyä"), this);
    CheckBox1_->setObjectName(QStringLiteral("CheckBox1"));
    f->addRow(CheckBox1_);
    f->addRow(QStringLiteral("Osoite"), Edit1_ = edit("Edit1"));
    f->addRow(QStringLiteral("Portti"), Edit2_ = edit("Edit2"));
    f->addRow(QStringLiteral("Proxy käyttäjänimi"), Edit3_ = edit("Edit3"));
    f->addRow(QStringLiteral("Proxy salasana"), Edit4_ = edit("Edit4"));  // shown as typed
    f->addRow(new QLabel(QStringLiteral("Pyydä pääkäyttäjää neuvomaan sinua näissä asetuksissa"), this));
    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OKBtn"));
    auto* cancel = buttons->addButton(QStringLiteral("Peru"), QDialogButtonBox::RejectRole);
    // Goes through OkClick instead of straight to accept(), so that the port check can keep the
    // dialog open.
    connect(ok, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    f->addRow(buttons);
}

void Tproxysetup::Fill(const ProxyValues& v) {
    CheckBox1_->setChecked(v.use);
    Edit1_->setText(QString::fromStdString(v.server));
    Edit2_->setText(QString::fromStdString(v.port));
    Edit3_->setText(QString::fromStdString(v.user));
    Edit4_->setText(QString::fromStdString(v.password));
}

ProxyValues Tproxysetup::Values() const {
    return ProxyValues{CheckBox1_->isChecked(), Edit1_->text().toStdString(),
                       Edit2_->text().toStdString(), Edit3_->text().toStdString(),
                       Edit4_->text().toStdString()};
}

// A refused port leaves the typed text in place and puts the focus on it for correction; the false
// result tells a direct caller that the dialog did not close.
bool Tproxysetup::OkClick() {
    // Checked whether or not CheckBox1_ is ticked: "70000" blocks Ok even with the proxy switched
    // off. The other fields are taken as typed.
    if (!ProxyPortOf(Edit2_->text().toStdString())) {
        prompter_.ShowMessage(kPortMustBeNumber, MessageKind::Error);
        Edit2_->setFocus();
        return false;
    }
    accept();
    return true;
}

bool Tproxysetup::Execute(ProxyValues& values) {
    Fill(values);
    // Returning here on a cancelled dialog leaves the caller's values untouched.
    if (!RunModalAccepted(*this)) return false;
    values = Values();
    return true;
}

}  // namespace vdl::ui
