/*
 * Edits a camera model's PTZ addresses, preset data and click style in a modal form. Edit drives
 * the round trip: Open copies the model into the controls, the dialog runs, and Store copies the
 * controls back only after acceptance, so a cancelled dialog leaves the model untouched. Control
 * positions count from 0 and the model's addresses from 1, and both loops convert between them.
 */
#include "ui/cameraeditor/tptz.h"

#include <string>

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "engine/camera/connectiontypes.h"
#include "ui/cameraeditor/editorwidgets.h"
#include "ui/modalrun.h"

namespace vdl::ui {

using namespace cameraeditor;

namespace {
// The order is the model's address order: the label at index 0, "Vasen", belongs to Ptz(1), and
// the tenth, "Automaattitarkennus", to Ptz(10). Moving a label without its address would file what
// the user types under another function.
constexpr const char* kPtzLabels[] = {"Vasen", "Oikea", "Ylös", "Alas", "Koti",
                                      "Zoomaa sisään", "Zoomaa ulos", "Tarkenna lähelle",
                                      "Tarkenna kauas", "Automaattitarkennus"};
}

Tptz::Tptz(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ptz"));
    setWindowTitle(QStringLiteral("PTZ toiminnot"));
    auto* top = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    for (std::size_t i = 0; i < edits_.size(); ++i) {
        edits_[i] = NamedLine(("Edit" + std::to_string(i + 1)).c_str(), 255);
        form->addRow(QString::fromUtf8(kPtzLabels[i]), edits_[i]);
    }
    presetedit_ = NamedLine("presetedit", 255);
    presetedit_->setToolTip(
        QStringLiteral("! viittaa esiasetus-numeroon, % viittaa esiasetus-nimeen"));
    // The upper limit of 255 is what lets Store cast the value to std::uint8_t without loss.
    npspin_ = NamedSpin("npspin", 0, 255);
    ComboBox1_ = NamedCombo("ComboBox1", false);
    for (int i = 0; i < vdl::engine::kClickStyleCount; ++i)
        ComboBox1_->addItem(QString::fromUtf8(vdl::engine::ClickStyleText(i).data(),
                                              static_cast<int>(vdl::engine::ClickStyleText(i).size())));
    form->addRow(QStringLiteral("Esiasetus"), presetedit_);
    form->addRow(QStringLiteral("Esiasetusten lukum."), npspin_);
    form->addRow(QStringLiteral("Klikkaa keskelle"), ComboBox1_);
    top->addLayout(form);
    QPushButton* ok = nullptr;
    top->addWidget(OkCancelRow(*this, &ok, QStringLiteral("Peru")));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void Tptz::Open(const vdl::engine::tcameradefinition& model) {
    for (std::size_t i = 0; i < edits_.size(); ++i)
        edits_[i]->setText(QString::fromStdString(model.Ptz(static_cast<int>(i) + 1)));
    presetedit_->setText(QString::fromStdString(model.PresetTemplate()));
    npspin_->setValue(model.PresetCount());
    // A style the list does not hold shows no entry and is kept.
    ComboBox1_->setCurrentIndex(model.ClickStyle() < vdl::engine::kClickStyleCount ? model.ClickStyle() : -1);
}

void Tptz::Store(vdl::engine::tcameradefinition& model) const {
    for (std::size_t i = 0; i < edits_.size(); ++i)
        model.SetPtz(static_cast<int>(i) + 1, edits_[i]->text().toStdString());
    model.SetPresetTemplate(presetedit_->text().toStdString());
    model.SetPresetCount(static_cast<std::uint8_t>(npspin_->value()));
    // Index -1 means Open found a style outside the list, or nothing is chosen. Skipping the write
    // then keeps the model's own number.
    if (ComboBox1_->currentIndex() >= 0)
        model.SetClickStyle(static_cast<std::uint16_t>(ComboBox1_->currentIndex()));
}

bool Tptz::Edit(vdl::engine::tcameradefinition& model) {
    Open(model);
    if (!RunModalAccepted(*this)) return false;
    Store(model);
    return true;
}

}  // namespace vdl::ui
