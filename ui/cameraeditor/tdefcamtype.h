#pragma once
// "Määritä kameran tyyppi": the camera model editor. It edits one model record in memory;
// "Tallenna määritys..." writes it to a .CDF file of the program folder, "Lataa määritys..."
// reads one. Closing with unsaved edits asks whether to save.
#include <filesystem>

#include <QDialog>

#include "engine/models/tcameradefinition.h"
#include "ui/prompter.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace vdl::ui {

class Textraedit;
class Tptz;

inline constexpr const char* kUnsavedModelQuestion =
    "Tietoa ei ole tallennettu... tallennetaanko nyt?";

class Tdefcamtype : public QDialog {
    Q_OBJECT
  public:
    Tdefcamtype(Prompter& prompter, std::filesystem::path program_folder, QWidget* parent = nullptr);

    // Shows the editor modally; true when a model was saved while it was open.
    bool EditModels();

    // The handlers.
    void Button1Click();  // "Lataa määritys..."
    bool Button2Click();  // "Tallenna määritys..."; true when a file was written
    void Button3Click();  // "Omat funktiot"
    void Button4Click();  // "PTZ toiminnot..."
    void Edit1Change();
    // FormCloseQuery: true when the editor may close.
    bool FormCloseQuery();

    bool Modified() const { return modified_; }
    const vdl::engine::tcameradefinition& Model() const { return model_; }
    // The model shown in the controls (tests and a fresh opening).
    void ShowModel(const vdl::engine::tcameradefinition& model);

  protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

  private:
    void StoreControls();

    Prompter& prompter_;
    std::filesystem::path program_folder_;
    vdl::engine::tcameradefinition model_;
    bool modified_ = false;
    bool filling_ = false;
    bool saved_ = false;
    Tptz* ptz_ = nullptr;
    Textraedit* extraedit_ = nullptr;
    QLineEdit *Edit1_, *Edit2_, *Edit3_, *Edit8_, *Edit9_;
    QComboBox* ComboBox1_;
    QRadioButton *abasic_, *adigest_;
    QCheckBox* CheckBox1_;
    QLineEdit *Edit4_, *Edit5_, *Edit6_;
    QCheckBox* CheckBox2_;
    QLineEdit *Edit7_, *Edit10_, *Edit11_;
    QCheckBox* CheckBox3_;
    QSpinBox* SpinEdit1_;
    QLineEdit* Edit12_;
};

}  // namespace vdl::ui
