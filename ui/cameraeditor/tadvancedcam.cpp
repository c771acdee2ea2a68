/*
 * Edits the address fields of one camera settings record in a modal dialog. EditUrls copies the
 * record into the controls with Open, runs the dialog, and copies the controls back with Store
 * only after Ok. Open and Store must pair each control with the same field, or a plain Ok would
 * move a value to another field.
 */
#include "ui/cameraeditor/tadvancedcam.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/cameraeditor/editorwidgets.h"
#include "ui/modalrun.h"

namespace vdl::ui {

using namespace cameraeditor;

Tadvancedcam::Tadvancedcam(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("advancedcam"));
    setWindowTitle(QStringLiteral("Kameran määritykset"));
    auto* top = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // The number is the longest text a field takes, 127 characters for some and 255 for others.
    Edit8_ = NamedLine("Edit8", 127);
    Edit9_ = NamedLine("Edit9", 127);
    Edit10_ = NamedLine("Edit10", 255);
    Edit11_ = NamedLine("Edit11", 255);
    CheckBox1_ = NamedCheck("CheckBox1", QStringLiteral("Vaihtelevan koon kuvat"));
    Edit1_ = NamedLine("Edit1", 127);
    Edit2_ = NamedLine("Edit2", 127);
    Edit3_ = NamedLine("Edit3", 255);
    CheckBox2_ = NamedCheck("CheckBox2", QStringLiteral("Vaihtelevan laadun kuvat"));
    Edit4_ = NamedLine("Edit4", 255);
    Edit5_ = NamedLine("Edit5", 255);
    Edit6_ = NamedLine("Edit6", 255);
    form->addRow(QStringLiteral("Pikakuvan URL"), Edit8_);
    form->addRow(QStringLiteral("Liikekuvan URL"), Edit9_);
    form->addRow(QStringLiteral("Kotisivun URL"), Edit10_);
    form->addRow(QStringLiteral("Konfigurointi URL"), Edit11_);
    form->addRow(CheckBox1_);
    form->addRow(QStringLiteral("Pienen koon URL"), Edit1_);
    form->addRow(QStringLiteral("Keskikokoinen URL"), Edit2_);
    form->addRow(QStringLiteral("Suuren koon URL"), Edit3_);
    form->addRow(CheckBox2_);
    form->addRow(QStringLiteral("Alhaisen laadun URL"), Edit4_);
    form->addRow(QStringLiteral("Normaalin laadun URL"), Edit5_);
    form->addRow(QStringLiteral("Korkeatasoinen URL"), Edit6_);
    top->addLayout(form);
    QPushButton* ok = nullptr;
    top->addWidget(OkCancelRow(*this, &ok, QStringLiteral("Peru")));
    // Ok only closes the dialog as accepted; the record is not touched until EditUrls sees that
    // result.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

// Overwrites every control, so text left from an earlier cancelled opening does not show up again.
void Tadvancedcam::Open(const vdl::engine::twebcamsettings& s) {
    const auto set = [](QLineEdit* e, const std::string& v) { e->setText(QString::fromStdString(v)); };
    set(Edit8_, s.SnapshotPath());
    set(Edit9_, s.StreamPath());
    set(Edit10_, s.HomePagePath());
    set(Edit11_, s.ConfigPagePath());
    CheckBox1_->setChecked(s.VariableSize());
    set(Edit1_, s.SmallSizePart());
    set(Edit2_, s.MediumSizePart());
    set(Edit3_, s.LargeSizePart());
    CheckBox2_->setChecked(s.VariableQuality());
    set(Edit4_, s.LowQualityPart());
    set(Edit5_, s.NormalQualityPart());
    set(Edit6_, s.HighQualityPart());
}

// Writes all twelve fields, changed or not. The size and quality parts are stored even when their
// check box is off, so clearing a box does not lose the texts.
void Tadvancedcam::Store(vdl::engine::twebcamsettings& s) const {
    const auto get = [](const QLineEdit* e) { return e->text().toStdString(); };
    s.SetSnapshotPath(get(Edit8_));
    s.SetStreamPath(get(Edit9_));
    s.SetHomePagePath(get(Edit10_));
    s.SetConfigPagePath(get(Edit11_));
    s.SetVariableSize(CheckBox1_->isChecked());
    s.SetSmallSizePart(get(Edit1_));
    s.SetMediumSizePart(get(Edit2_));
    s.SetLargeSizePart(get(Edit3_));
    s.SetVariableQuality(CheckBox2_->isChecked());
    s.SetLowQualityPart(get(Edit4_));
    s.SetNormalQualityPart(get(Edit5_));
    s.SetHighQualityPart(get(Edit6_));
}

bool Tadvancedcam::EditUrls(vdl::engine::twebcamsettings& settings) {
    Open(settings);
    // Returning before Store leaves the caller's record as it was.
    if (!RunModalAccepted(*this)) return false;
    Store(settings);
    return true;
}

}  // namespace vdl::ui
