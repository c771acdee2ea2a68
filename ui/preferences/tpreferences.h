#pragma once
// "Asetukset": the preferences dialog, a thin form over a PreferencesSession. Its pages are
// "Asetukset", "Tietoturva", "Kuvatekstit", "Autom. varmuuskopiointi ja arkistointi",
// "Etäyhteys", "Online/Standby -tila" and "Suorituskyky"; the controls carry the station's
// names (CheckBox1, Edit1, ...), so tests and scripts find them by object name.
#include <QDialog>

#include "ui/preferences/preferencessession.h"
#include "ui/prompter.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QTimeEdit;

namespace vdl::ui {

class TPreferences final : public QDialog {
  public:
    TPreferences(Prompter& prompter, QWidget* parent = nullptr);

    // Fills the controls from the session and shows the page (kGeneralPage, kCaptionsPage);
    // true when confirmed.
    bool Execute(PreferencesSession& session, int page);
    // The same without the modal loop, for tests: fill, then OKBtnClick.
    void Fill(PreferencesSession& session, int page);
    // "Ok": takes the controls, and closes only when the session stored them.
    void OKBtnClick();
    // "Esikatsele".
    void BitBtn2Click();

    QTabWidget& Pages() { return *pages_; }
    const QImage& Preview() const { return preview_; }

  private:
    QWidget* GeneralPage();
    QWidget* SecurityPage();
    QWidget* CaptionsPage();
    QWidget* BackupPage();
    QWidget* RemotePage();
    QWidget* FailoverPage();
    QWidget* PerformancePage();
    void TakeControls();
    void ShowCaptionControls();
    void CaptionKindChanged();
    void ShowSwatch();
    void Button3Click();
    void BitBtn1Click();
    void Button5Click();

    Prompter& prompter_;
    PreferencesSession* session_ = nullptr;
    bool filling_ = false;
    QImage preview_;
    QTabWidget* pages_ = nullptr;
    // "Asetukset"
    QCheckBox* CheckBox1_ = nullptr;
    QLineEdit *Edit1_ = nullptr, *Edit2_ = nullptr, *Edit4_ = nullptr, *Edit6_ = nullptr;
    QSpinBox *SpinEdit3_ = nullptr, *SpinEdit2_ = nullptr, *nmf_ = nullptr;
    QSpinBox *mcrows_ = nullptr, *mccols_ = nullptr;
    QCheckBox *startallchk_ = nullptr, *alarmchk_ = nullptr, *timerchk_ = nullptr;
    QCheckBox *CheckBox7_ = nullptr, *joycheck_ = nullptr, *regkeycb_ = nullptr;
    QCheckBox* monothumbs_ = nullptr;
    // "Tietoturva"
    QCheckBox *useadminpw_ = nullptr, *useuserpw_ = nullptr, *anyact_ = nullptr,
              *allowptz_ = nullptr;
    // "Kuvatekstit"
    QRadioButton *NoCaption_ = nullptr, *OwnCaption_ = nullptr;
    QLineEdit* Edit3_ = nullptr;
    QWidget* insert_buttons_ = nullptr;
    QCheckBox* lastpicchk_ = nullptr;
    QRadioButton *Transparent_ = nullptr, *Coloured_ = nullptr;
    QRadioButton *Top_ = nullptr, *Bottom_ = nullptr;
    QRadioButton *Left_ = nullptr, *Right_ = nullptr, *Centre_ = nullptr;
    QLabel* swatch_ = nullptr;
    QLabel* sample_ = nullptr;
    // "Autom. varmuuskopiointi ja arkistointi"
    QCheckBox *CheckBox9_ = nullptr, *CheckBox6_ = nullptr, *CheckBox4_ = nullptr,
              *CheckBox5_ = nullptr, *CheckBox17_ = nullptr;
    QLineEdit* Edit5_ = nullptr;
    QRadioButton *RadioButton3_ = nullptr, *RadioButton4_ = nullptr, *RadioButton12_ = nullptr;
    QTimeEdit* DateTimePicker1_ = nullptr;
    QComboBox* ComboBox3_ = nullptr;
    QLineEdit* sEdit2_ = nullptr;
    // "Etäyhteys"
    QCheckBox* allowrac_ = nullptr;
    QSpinBox *racpn_ = nullptr, *iosport_ = nullptr;
    QLineEdit *racsn_ = nullptr, *racdesc_ = nullptr, *rap_ = nullptr;
    // "Online/Standby -tila"
    QCheckBox* CBuseonlinestanby_ = nullptr;
    QLineEdit *ospartneraddr_ = nullptr, *ospingport_ = nullptr, *failoveremail_ = nullptr;
    // "Suorituskyky"
    QSpinBox *SpinEdit1_ = nullptr, *SpinEdit4_ = nullptr;
    QCheckBox *CheckBox2_ = nullptr, *CheckBox8_ = nullptr;
    QSlider* MMSlider1_ = nullptr;
};

}  // namespace vdl::ui
