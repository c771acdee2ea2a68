/*
 * Edits the FTP upload settings of a single camera, for both periodic pictures and alarm pictures.
 * EditFtp drives it: Open loads the record into the widgets, the modal run lasts until the
 * operator cancels or OKBtnClick finds the form acceptable, and ToForm then supplies the values
 * stored into the same record. The dialog keeps no record of its own, so between opening and
 * storing the widgets are the only place the edits live.
 */
#include "ui/cameraeditor/tpercamftpdlg.h"

#include <limits>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "ui/cameraeditor/editorwidgets.h"
#include "ui/modalrun.h"

namespace vdl::ui {

using namespace cameraeditor;
using vdl::engine::FtpUnit;

// Builds the widgets once; the values arrive with each Open.
Tpercamftpdlg::Tpercamftpdlg(Prompter& prompter, QWidget* parent)
    : QDialog(parent), prompter_(prompter) {
    setObjectName(QStringLiteral("percamftpdlg"));
    setWindowTitle(QStringLiteral("FTP -asetukset"));
    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    sendftp_ = NamedCheck("sendftp", QStringLiteral("Lähetä viimeisin kuva etäpalvelimelle FTP:llä"));
    interval_ = NamedSpin("interval", vdl::engine::kFtpIntervalMin, vdl::engine::kFtpIntervalMax);
    ComboBox1_ = NamedCombo("ComboBox1", false);
    // List positions are cast to and from FtpUnit, so the items must follow the order of the enum
    // values.
    for (const char* item : vdl::engine::kFtpUnitItems) ComboBox1_->addItem(QString::fromUtf8(item));
    RadioButton1_ = NamedRadio("RadioButton1", QStringLiteral("Valittu tiedosto"));
    RadioButton2_ = NamedRadio("RadioButton2", QStringLiteral("Kamera + PPKKVVMMSS.jpg"));
    // All four radio buttons share one parent, where Qt would by default treat them as a single
    // exclusive set. The two groups let the periodic and the alarm file name be chosen
    // independently.
    auto* periodic = new QButtonGroup(this);
    periodic->addButton(RadioButton1_);
    periodic->addButton(RadioButton2_);
    remfilename_ = NamedLine("remfilename", 255);
    sendalarm_ = NamedCheck("sendalarm", QStringLiteral("Lähetä kuva hälytyksen sattuessa etäpalvelimelle FTP:llä"));
    RadioButton3_ = NamedRadio("RadioButton3", QStringLiteral("Valittu tiedosto"));
    RadioButton4_ = NamedRadio("RadioButton4", QStringLiteral("Hälytys+Kamera+PPKKVVMMSS.jpg"));
    auto* alarm = new QButtonGroup(this);
    alarm->addButton(RadioButton3_);
    alarm->addButton(RadioButton4_);
    alarmfilename_ = NamedLine("alarmfilename", 255);
    CheckBox1_ = NamedCheck("CheckBox1", QStringLiteral("Siirry Esiasetukseen"));
    // The full int range means the spin box itself clamps nothing, so a stored number is shown and
    // returned unchanged.
    SpinEdit1_ = NamedSpin("SpinEdit1", std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    int row = 0;
    grid->addWidget(sendftp_, row++, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Lähetä joka")), row, 0);
    grid->addWidget(interval_, row, 1);
    grid->addWidget(ComboBox1_, row++, 2);
    grid->addWidget(RadioButton1_, row, 0);
    grid->addWidget(remfilename_, row++, 1, 1, 2);
    grid->addWidget(RadioButton2_, row++, 0, 1, 3);
    grid->addWidget(sendalarm_, row++, 0, 1, 3);
    grid->addWidget(RadioButton3_, row, 0);
    grid->addWidget(alarmfilename_, row++, 1, 1, 2);
    grid->addWidget(RadioButton4_, row++, 0, 1, 3);
    grid->addWidget(CheckBox1_, row, 0);
    grid->addWidget(SpinEdit1_, row++, 1);
    top->addLayout(grid);
    // OkCancelRow hands the Ok button back through this pointer, so the connect has to come after
    // that call.
    QPushButton* ok = nullptr;
    top->addWidget(OkCancelRow(*this, &ok, QStringLiteral("Peru")));
    connect(ok, &QPushButton::clicked, this, [this] { OKBtnClick(); });
}

// Sets every widget, because the dialog is reused and may still show edits abandoned in an earlier
// run.
void Tpercamftpdlg::Open(const vdl::engine::twebcamsettings& settings) {
    const auto f = vdl::engine::FillPerCamFtpForm(settings);
    sendftp_->setChecked(f.sendftp);
    interval_->setValue(f.interval);
    ComboBox1_->setCurrentIndex(static_cast<int>(f.ComboBox1));
    // Both buttons of a pair are set, since an exclusive group ignores unchecking its checked
    // button; checking the other one is what switches the pair.
    RadioButton1_->setChecked(f.RadioButton1);
    RadioButton2_->setChecked(!f.RadioButton1);
    remfilename_->setText(QString::fromStdString(f.remfilename));
    sendalarm_->setChecked(f.sendalarm);
    RadioButton3_->setChecked(f.RadioButton3);
    RadioButton4_->setChecked(!f.RadioButton3);
    alarmfilename_->setText(QString::fromStdString(f.alarmfilename));
    CheckBox1_->setChecked(f.CheckBox1);
    SpinEdit1_->setValue(f.SpinEdit1);
}

vdl::engine::PerCamFtpForm Tpercamftpdlg::ToForm() const {
    vdl::engine::PerCamFtpForm f;
    f.sendftp = sendftp_->isChecked();
    f.interval = interval_->value();
    // With nothing selected the index is -1, which is no unit, so it is read as 0, the first item.
    // Index 1 passes through as unit value 1.
    f.ComboBox1 = static_cast<FtpUnit>(ComboBox1_->currentIndex() < 0 ? 0 : ComboBox1_->currentIndex());
    f.RadioButton1 = RadioButton1_->isChecked();
    f.remfilename = remfilename_->text().toStdString();
    f.sendalarm = sendalarm_->isChecked();
    f.RadioButton3 = RadioButton3_->isChecked();
    f.alarmfilename = alarmfilename_->text().toStdString();
    f.CheckBox1 = CheckBox1_->isChecked();
    f.SpinEdit1 = SpinEdit1_->value();
    return f;
}

// Checks a snapshot of the widgets and reports one refusal at a time. Returning before accept
// keeps the dialog open with the typed values intact.
bool Tpercamftpdlg::OKBtnClick() {
    if (const auto refusal = vdl::engine::CheckPerCamFtpForm(ToForm())) {
        prompter_.ShowMessage(refusal->message, MessageKind::Warning);
        // The field name is matched against object names, so renaming a widget loses the focus
        // jump; the null test then leaves only the message.
        if (auto* w = findChild<QWidget*>(QString::fromStdString(refusal->field))) w->setFocus();
        return false;
    }
    accept();
    return true;
}

// The record is written only after acceptance; on cancel it stays as it was passed in. ToForm can
// still read the widgets then, as closing only hides them.
bool Tpercamftpdlg::EditFtp(vdl::engine::twebcamsettings& settings) {
    Open(settings);
    if (!RunModalAccepted(*this)) return false;
    vdl::engine::StorePerCamFtpForm(ToForm(), settings);
    return true;
}

}  // namespace vdl::ui
