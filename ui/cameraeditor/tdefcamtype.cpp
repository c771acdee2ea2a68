/*
 * Edits one camera model record held in memory and moves it to and from model files. ShowModel
 * copies a record into both model_ and the controls; StoreControls copies the controls back, and
 * only when saving, so until then model_ may lag behind the screen. The extra function and PTZ
 * dialogs work from model_, not from the controls. modified_ decides whether closing asks to save,
 * saved_ tells EditModels that a file was written, and filling_ keeps fills made by code from
 * counting as edits.
 */
#include "ui/cameraeditor/tdefcamtype.h"

#include <algorithm>
#include <utility>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "engine/camera/connectiontypes.h"
#include "engine/models/modelfile.h"
#include "platform/error.h"
#include "ui/cameraeditor/editorwidgets.h"
#include "ui/cameraeditor/textraedit.h"
#include "ui/cameraeditor/tptz.h"
#include "ui/modalrun.h"

namespace vdl::ui {

using namespace cameraeditor;
using vdl::engine::tcameradefinition;

namespace {
// Both spellings are listed because file name matching can be case-sensitive.
constexpr const char* kModelFilter = "Kameran määritykset (*.CDF *.cdf)";
constexpr std::uint16_t kNewModelChannels = 4;
}  // namespace

Tdefcamtype::Tdefcamtype(Prompter& prompter, std::filesystem::path program_folder, QWidget* parent)
    : QDialog(parent), prompter_(prompter), program_folder_(std::move(program_folder)) {
    setObjectName(QStringLiteral("defcamtype"));
    setWindowTitle(QStringLiteral("Määritä kameran tyyppi"));
    auto* top = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    Edit1_ = NamedLine("Edit1", 255);
    Edit2_ = NamedLine("Edit2", 255);
    Edit3_ = NamedLine("Edit3", 255);
    Edit8_ = NamedLine("Edit8", 255);
    Edit9_ = NamedLine("Edit9", 255);
    ComboBox1_ = NamedCombo("ComboBox1", false);
    // Entries are added in type number order, so the list index is the connection type number
    // itself; ShowModel and StoreControls rely on that.
    for (int i = 0; i < vdl::engine::kConnectionTypeCount; ++i) {
        const auto text = vdl::engine::ConnectionTypeText(i);
        ComboBox1_->addItem(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
    }
    auto* auth = new QGroupBox(QStringLiteral("Auth Scheme"));
    auto* auth_layout = new QHBoxLayout(auth);
    abasic_ = NamedRadio("abasic", QStringLiteral("Basic"));
    adigest_ = NamedRadio("adigest", QStringLiteral("Digest"));
    // Once in the group box's layout the two radio buttons are siblings, so Qt lets only one of
    // them be checked.
    auth_layout->addWidget(abasic_);
    auth_layout->addWidget(adigest_);
    CheckBox1_ = NamedCheck("CheckBox1", QStringLiteral("Vaihtelevan koon kuvat"));
    Edit4_ = NamedLine("Edit4", 255);
    Edit5_ = NamedLine("Edit5", 255);
    Edit6_ = NamedLine("Edit6", 255);
    CheckBox2_ = NamedCheck("CheckBox2", QStringLiteral("Vaihtelevan laadun kuvat"));
    Edit7_ = NamedLine("Edit7", 255);
    Edit10_ = NamedLine("Edit10", 255);
    Edit11_ = NamedLine("Edit11", 255);
    CheckBox3_ = NamedCheck("CheckBox3", QStringLiteral("Monikanava"));
    // A count outside 1 to 64 is shown as the nearest limit, which StoreControls takes into
    // account.
    SpinEdit1_ = NamedSpin("SpinEdit1", 1, 64);
    Edit12_ = NamedLine("Edit12", 255);
    form->addRow(QStringLiteral("Kameran tyypin nimi"), Edit1_);
    form->addRow(QStringLiteral("Pikakuvan URL"), Edit2_);
    form->addRow(QStringLiteral("Liikekuvan URL"), Edit3_);
    form->addRow(QStringLiteral("Kotisivun URL"), Edit8_);
    form->addRow(QStringLiteral("Konfigurointi URL"), Edit9_);
    form->addRow(QStringLiteral("Liikekuva protokolla"), ComboBox1_);
    form->addRow(auth);
    form->addRow(CheckBox1_);
    form->addRow(QStringLiteral("Pienen koon URL"), Edit4_);
    form->addRow(QStringLiteral("Keskikokoinen URL"), Edit5_);
    form->addRow(QStringLiteral("Suuren koon URL"), Edit6_);
    form->addRow(CheckBox2_);
    form->addRow(QStringLiteral("Alhaisen laadun URL"), Edit7_);
    form->addRow(QStringLiteral("Normaalin laadun URL"), Edit10_);
    form->addRow(QStringLiteral("Korkeatasoinen URL"), Edit11_);
    form->addRow(CheckBox3_);
    form->addRow(QStringLiteral("Kanavien lukumäärä"), SpinEdit1_);
    form->addRow(QStringLiteral("Kanavoi valittu URL"), Edit12_);
    top->addLayout(form);

    auto* buttons = new QHBoxLayout;
    auto* Button4 = NamedButton("Button4", QStringLiteral("PTZ toiminnot..."));
    auto* Button3 = NamedButton("Button3", QStringLiteral("Omat funktiot"));
    auto* Button1 = NamedButton("Button1", QStringLiteral("Lataa määritys..."));
    auto* Button2 = NamedButton("Button2", QStringLiteral("Tallenna määritys..."));
    auto* CancelBtn = NamedButton("CancelBtn", QStringLiteral("Sulje"));
    for (auto* b : {Button4, Button3, Button1, Button2, CancelBtn}) buttons->addWidget(b);
    top->addLayout(buttons);
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(CancelBtn, &QPushButton::clicked, this, &Tdefcamtype::reject);

    // Every edit and check box marks the model changed; the connection type, the scheme, the
    // channel count and the sub-editors do not.
    for (QLineEdit* e : {Edit1_, Edit2_, Edit3_, Edit8_, Edit9_, Edit4_, Edit5_, Edit6_, Edit7_,
                         Edit10_, Edit11_, Edit12_})
        connect(e, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    for (QCheckBox* c : {CheckBox1_, CheckBox2_, CheckBox3_})
        connect(c, &QCheckBox::toggled, this, [this] { Edit1Change(); });

    // The editor starts on a new record with four channels. The change signals are already
    // connected here, so it is filling_ that keeps this first fill from marking the model changed.
    tcameradefinition fresh;
    fresh.SetChannelCount(kNewModelChannels);
    ShowModel(fresh);
}

// Makes m the edited record and fills the controls from it. It leaves modified_ as it was; a
// caller that needs it cleared must do so.
void Tdefcamtype::ShowModel(const tcameradefinition& m) {
    // setText and setChecked emit their change signals at once, so the flag must be up before the
    // first of them and down only after the last.
    filling_ = true;
    // The whole record is copied, so parts without a control in this window, such as the extra
    // functions, come along too.
    model_ = m;
    const auto set = [](QLineEdit* e, const std::string& v) { e->setText(QString::fromStdString(v)); };
    set(Edit1_, m.TypeName());
    set(Edit2_, m.SnapshotPath());
    set(Edit3_, m.StreamPath());
    set(Edit8_, m.HomePagePath());
    set(Edit9_, m.ConfigPagePath());
    // A type number beyond the known list selects nothing; StoreControls then finds index -1 and
    // leaves the stored number alone.
    ComboBox1_->setCurrentIndex(m.ConnectionType() < vdl::engine::kConnectionTypeCount ? m.ConnectionType() : -1);
    // Exactly one of these two calls passes true, and checking one radio button clears the other.
    abasic_->setChecked(!m.UseDigest());
    adigest_->setChecked(m.UseDigest());
    CheckBox1_->setChecked(m.VariableSize());
    set(Edit4_, m.SmallSizePart());
    set(Edit5_, m.MediumSizePart());
    set(Edit6_, m.LargeSizePart());
    CheckBox2_->setChecked(m.VariableQuality());
    set(Edit7_, m.LowQualityPart());
    set(Edit10_, m.NormalQualityPart());
    set(Edit11_, m.HighQualityPart());
    CheckBox3_->setChecked(m.MultiChannel());
    SpinEdit1_->setValue(m.ChannelCount());
    set(Edit12_, m.ChannelTemplate());
    filling_ = false;
}

// Must run before model_ is written to a file. It sets only the parts that have a control here, so
// the extra functions accepted in their own dialog stay in model_.
void Tdefcamtype::StoreControls() {
    tcameradefinition& m = model_;
    const auto get = [](const QLineEdit* e) { return e->text().toStdString(); };
    m.SetTypeName(get(Edit1_));
    m.SetSnapshotPath(get(Edit2_));
    m.SetStreamPath(get(Edit3_));
    m.SetHomePagePath(get(Edit8_));
    m.SetConfigPagePath(get(Edit9_));
    if (ComboBox1_->currentIndex() >= 0)
        m.SetConnectionType(static_cast<std::uint16_t>(ComboBox1_->currentIndex()));
    m.SetUseDigest(adigest_->isChecked());
    m.SetVariableSize(CheckBox1_->isChecked());
    m.SetSmallSizePart(get(Edit4_));
    m.SetMediumSizePart(get(Edit5_));
    m.SetLargeSizePart(get(Edit6_));
    m.SetVariableQuality(CheckBox2_->isChecked());
    m.SetLowQualityPart(get(Edit7_));
    m.SetNormalQualityPart(get(Edit10_));
    m.SetHighQualityPart(get(Edit11_));
    m.SetMultiChannel(CheckBox3_->isChecked());
    // A count the spin cannot show (0, or above 64 from a damaged file) is kept unless the
    // operator changed the spin.
    const int shown = std::clamp<int>(m.ChannelCount(), 1, 64);
    // A stored 0 is shown as 1: while the spin reads 1 the 0 stays, and if it reads 5, 5 is
    // stored. A stored 200 is shown as 64 and stays 200 while the spin reads 64.
    if (SpinEdit1_->value() != shown) m.SetChannelCount(static_cast<std::uint16_t>(SpinEdit1_->value()));
    m.SetChannelTemplate(get(Edit12_));
}

// Sets the flag without comparing values, so typing a character and deleting it still counts as a
// change.
void Tdefcamtype::Edit1Change() {
    if (!filling_) modified_ = true;
}

void Tdefcamtype::Button1Click() {
    const auto path = prompter_.ChooseOpenFile(
        {"Lataa määritys", program_folder_.string(), "", kModelFilter});
    if (path) {
        // When no model comes back, the operator gets the error text and the model on screen stays
        // in place.
        const auto read = vdl::engine::ReadModelFile(*path);
        if (read.model)
            ShowModel(*read.model);
        else
            prompter_.ShowMessage(read.error, MessageKind::Error);
    }
    modified_ = false;
}

// Takes the controls into model_, proposes a file name from the type name, lets the operator
// choose the path, then writes. A cancelled or failed step ends the save with modified_ and saved_
// unchanged, though model_ already holds the control values by then.
bool Tdefcamtype::Button2Click() {
    StoreControls();
    std::filesystem::path proposed;
    try {
        // An error here ends the save before the file dialog opens. Only the file name of the
        // result is used, as a suggestion; the folder is passed separately.
        proposed = vdl::engine::ModelSavePath(program_folder_, model_.TypeName());
    } catch (const vdl::platform::VdlError& e) {
        prompter_.ShowMessage(e.what(), MessageKind::Warning);
        return false;
    }
    const auto path = prompter_.ChooseSaveFile({"Tallenna määritys", program_folder_.string(),
                                                proposed.filename().string(), kModelFilter});
    if (!path) return false;
    try {
        vdl::engine::WriteModelFile(*path, model_);
    } catch (const vdl::platform::VdlError& e) {
        prompter_.ShowMessage(e.what(), MessageKind::Error);
        return false;
    }
    modified_ = false;
    // Cleared only when EditModels starts again, so one successful save is enough for the whole
    // opening.
    saved_ = true;
    return true;
}

// The dialog is made on first use and owned by this one. It edits a copy of the entries, which
// goes back into model_ only after Ok.
void Tdefcamtype::Button3Click() {
    if (!extraedit_) extraedit_ = new Textraedit(this);
    ExtraFunctions entries;
    // The model counts extra functions from 1 and the array from 0: function 1 is entries[0],
    // function 16 is entries[15].
    for (int n = 1; n <= 16; ++n) entries[static_cast<std::size_t>(n - 1)] = model_.ExtraFunction(n);
    if (!extraedit_->Edit(entries)) return;
    for (int n = 1; n <= 16; ++n) model_.SetExtraFunction(n, entries[static_cast<std::size_t>(n - 1)]);
}

// The PTZ dialog is handed model_ itself, not a copy, so it does not see control edits that
// StoreControls has not yet taken over.
void Tdefcamtype::Button4Click() {
    if (!ptz_) ptz_ = new Tptz(this);
    ptz_->Edit(model_);
}

// Yes closes only if the save succeeds, No closes without writing a file, and any other answer
// keeps the editor open.
bool Tdefcamtype::FormCloseQuery() {
    if (!modified_) return true;
    switch (prompter_.Ask(kUnsavedModelQuestion, MessageKind::Warning, Buttons::YesNoCancel)) {
        case Answer::Yes:
            // A save cancelled or failed keeps the editor open, so the edits are not lost.
            return Button2Click();
        case Answer::No:
            return true;
        default:
            return false;
    }
}

// The dialog object is kept between openings, so the flag could still be set from one that was
// closed with No.
void Tdefcamtype::showEvent(QShowEvent* event) {
    modified_ = false;
    QDialog::showEvent(event);
}

void Tdefcamtype::reject() {
    // "Sulje", Escape and the window's close button all pass the question.
    if (FormCloseQuery()) QDialog::reject();
}

// saved_ is cleared first so that a save from an earlier opening cannot make this one return true.
// The close button rejects the dialog, so the dialog's own result cannot tell whether a file was
// written.
bool Tdefcamtype::EditModels() {
    saved_ = false;
    return RunModal(*this).has_value() && saved_;
}

}  // namespace vdl::ui
