#pragma once
// The camera editor ("Luo uusi kamera" / "Muokkaa kameraa"): a form over CameraEditorModel on
// a copy of one camera settings record. It decides nothing about files or running cameras;
// the caller applies a confirmed record. Made on first use and kept.
#include <array>
#include <memory>
#include <string>

#include <QDialog>

#include "engine/camera/twebcamsettings.h"
#include "engine/cameraeditor/cameraeditormodel.h"
#include "ui/cameraeditor/cameraeditorhooks.h"
#include "ui/prompter.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace vdl::ui {

class Tadvancedcam;
class Textraedit;
class Tpercamftpdlg;

class Tnewwebcamdlg : public QDialog {
    Q_OBJECT
  public:
    Tnewwebcamdlg(Prompter& prompter, CameraEditorHooks hooks, QWidget* parent = nullptr);
    ~Tnewwebcamdlg() override;

    // True when the operator confirmed; settings then holds the edited record. False on
    // "Peru", with settings unchanged.
    bool EditCamera(vdl::engine::twebcamsettings& settings, bool is_new);

    // Steps 1 to 6 of the opening without showing the dialog (EditCamera and tests).
    void Open(const vdl::engine::twebcamsettings& settings, bool is_new);
    // Step 8 after an accepted "Ok": the controls stored, the late messages shown.
    vdl::engine::twebcamsettings Store();

    // The handlers.
    bool OKBtnClick();  // true when the dialog was accepted
    void ComboBox1Change();
    void Button1Click();   // "Extrafunktiot"
    void Button2Click();   // "Hälytykset..."
    void Button3Click();   // "Määritä..."
    void Button4Click();   // "Muokkaa maskia"
    void Button5Click();   // "FTP.."
    void Button6Click();   // "Selaa..."
    void Button7Click();   // "VFW ajuri..."
    void Button10aClick(); // "Muokkaa ansalankoja"
    void RadioButton4Click();
    void RadioButton9Click();

    const vdl::engine::CameraEditorModel& Model() const { return *model_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QWidget* BuildDetailsPage();
    QWidget* BuildRecordingPage();
    QWidget* BuildSchedulePage();
    QWidget* BuildOptionsPage();
    QWidget* BuildPresetPage();
    void FillScheduleLists();
    // The form and the control states to the widgets, and back.
    void ShowForm();
    void ReadForm();

    Prompter& prompter_;
    CameraEditorHooks hooks_;
    std::unique_ptr<vdl::engine::CameraEditorModel> model_;
    Tadvancedcam* advancedcam_;
    Tpercamftpdlg* percamftpdlg_;
    Textraedit* extraedit_ = nullptr;

    QTabWidget* pages_;
    QWidget* presetpage_;
    // "Kameran yksityiskohdat"
    QLineEdit *Edit2_, *Edit4_, *Edit10_, *Edit11_;
    QComboBox* ComboBox1_;
    QPushButton* Button3_;
    QLabel* channellabel_;
    QComboBox* ComboBox3_;
    QLabel* portlabel_;
    QLineEdit *Iport_, *ctport_;
    QRadioButton *RadioButton6_, *RadioButton5_;
    QLineEdit* Edit1_;
    QLabel *sizelabel_, *qualitylabel_;
    QComboBox *sbox_, *qbox_;
    QCheckBox *flipbox_, *CheckBox2_;
    QLineEdit *Edit7_, *Edit5_;
    QPushButton* Button7_;
    // "Talletus ja kopiointi"
    std::array<QRadioButton*, 4> recordmodes_{};
    QButtonGroup* recordgroup_;
    QLineEdit* Edit3_;
    QCheckBox* maskcheck_;
    QPushButton *Button4_, *Button10a_;
    QSpinBox *SpinEdit4_, *SpinEdit7_;
    QLabel *postlabel_, *prelabel_;
    QCheckBox *cb_GenMotionOnTripwire1_, *cb_CountTripwireEvents1_;
    QRadioButton *RadioButton3_, *RadioButton7_, *RadioButton8_;
    QSpinBox *SpinEdit1_, *SpinEdit5_, *SpinEdit3_;
    // "Aikataulut ja Partio"
    QCheckBox* CheckBox3_;
    QComboBox* ComboBox2_;
    QCheckBox* CheckBox4_;
    QComboBox* ComboBox5_;
    QGroupBox* vartio_;
    QSpinBox* pinterval_;
    QComboBox* ComboBox4_;
    QSpinBox *SpinEdit2_, *SpinEdit6_;
    QCheckBox *disablereconpatrol_, *popbox_, *rpbox_;
    // "Lisävalinnat"
    QCheckBox* usepadmd_;
    QSpinBox* padport_;
    QLineEdit *mstart_, *mstop_;
    QCheckBox* monnomotion_;
    QSpinBox* psi_;
    // "Esiasetukset"
    std::array<QLineEdit*, 16> p_{};
    QPushButton* Button2_;
};

}  // namespace vdl::ui
