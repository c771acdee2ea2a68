/*
 * Edits the FTP settings record in a modal dialog. Open copies the record into the controls by way
 * of an FtpSettingsForm, ToForm reads them back, and "Ok" closes the window only when CheckFtpForm
 * has no refusal for that form. EditFtpSettings runs these steps in order and writes the record
 * last, so a cancelled dialog leaves it untouched.
 */
#include "ui/editors/tftpsettingdlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/modalrun.h"

namespace vdl::ui {

namespace {

// The object name is more than a label: OKBtnClick looks a refused field up by it, so it must
// equal the field name CheckFtpForm reports. The edit has no parent yet; adding it to the form
// layout gives it one.
QLineEdit* Line(const char* name) {
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(255);
    return e;
}

QCheckBox* Check(const char* name, const QString& text) {
    auto* c = new QCheckBox(text);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

}  // namespace

Tftpsettingdlg::Tftpsettingdlg(Prompter& prompter, QWidget* parent)
    : QDialog(parent), prompter_(prompter) {
    setObjectName(QStringLiteral("ftpsettingdlg"));
    setWindowTitle(QString::fromUtf8(vdl::alarms::kFtpDialogCaption));
    auto* top = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    rh_ = Line("rh");
    u_ = Line("u");
    p_ = Line("p");
    // Only the display is masked; text() still returns what was typed.
    p_->setEchoMode(QLineEdit::Password);
    rp_ = Line("rp");
    arp_ = Line("arp");
    pm_ = Check("pm", QStringLiteral("Käytä passiivista moodia"));
    dl_ = Check("dl", QStringLiteral("Kirjoita FTP lokitiedosto"));
    form->addRow(QStringLiteral("Etäpalvelin:"), rh_);
    form->addRow(QStringLiteral("Käyttäjänimi:"), u_);
    form->addRow(QStringLiteral("Salasana"), p_);
    form->addRow(QStringLiteral("Etäpolku:"), rp_);
    form->addRow(QStringLiteral("Hälytyksen Etäpolku:"), arp_);
    form->addRow(pm_);
    form->addRow(dl_);
    top->addLayout(form);
    auto* buttons = new QDialogButtonBox;
    auto* ok = buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OKBtn"));
    auto* cancel = buttons->addButton(QStringLiteral("Peru"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    top->addWidget(buttons);
    // "Ok" goes through the checks instead of straight to accept(), so a refused form keeps the
    // dialog open.
    connect(ok, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void Tftpsettingdlg::Open(const vdl::engine::FtpSettingsRecord& rec) {
    const auto f = vdl::alarms::FillFtpForm(rec);
    rh_->setText(QString::fromStdString(f.rh));
    u_->setText(QString::fromStdString(f.u));
    p_->setText(QString::fromStdString(f.p));
    rp_->setText(QString::fromStdString(f.rp));
    arp_->setText(QString::fromStdString(f.arp));
    pm_->setChecked(f.pm);
    dl_->setChecked(f.dl);
}

vdl::alarms::FtpSettingsForm Tftpsettingdlg::ToForm() const {
    vdl::alarms::FtpSettingsForm f;
    f.rh = rh_->text().toStdString();
    f.u = u_->text().toStdString();
    f.p = p_->text().toStdString();
    f.rp = rp_->text().toStdString();
    f.arp = arp_->text().toStdString();
    f.pm = pm_->isChecked();
    f.dl = dl_->isChecked();
    return f;
}

void Tftpsettingdlg::Store(vdl::engine::FtpSettingsRecord& rec) const {
    // Reads the controls afresh and checks nothing itself; the checks have passed by the time
    // EditFtpSettings calls it.
    vdl::alarms::StoreFtpForm(ToForm(), rec);
}

bool Tftpsettingdlg::OKBtnClick() {
    if (const auto refusal = vdl::alarms::CheckFtpForm(ToForm())) {
        prompter_.ShowMessage(refusal->message, MessageKind::Warning);
        // A refusal naming no control here still shows its message; only the focus stays where it
        // was.
        if (auto* w = findChild<QWidget*>(QString::fromStdString(refusal->field))) w->setFocus();
        return false;
    }
    accept();
    return true;
}

bool Tftpsettingdlg::EditFtpSettings(vdl::engine::FtpSettingsRecord& rec) {
    Open(rec);
    if (!RunModalAccepted(*this)) return false;
    Store(rec);
    return true;
}

}  // namespace vdl::ui
