#pragma once
// "FTP -asetukset": the camera's own periodic and alarm uploads, on the camera editor's
// working copy. Its checks are PerCamFtpForm's.
#include <QDialog>

#include "engine/camera/twebcamsettings.h"
#include "engine/cameraeditor/percamftpform.h"
#include "ui/prompter.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace vdl::ui {

class Tpercamftpdlg : public QDialog {
    Q_OBJECT
  public:
    explicit Tpercamftpdlg(Prompter& prompter, QWidget* parent = nullptr);
    // Fills the controls from the record, shows modally, writes back only on "Ok".
    bool EditFtp(vdl::engine::twebcamsettings& settings);
    void Open(const vdl::engine::twebcamsettings& settings);
    vdl::engine::PerCamFtpForm ToForm() const;
    // "Ok": true when the dialog was accepted.
    bool OKBtnClick();

  private:
    Prompter& prompter_;
    QCheckBox* sendftp_;
    QSpinBox* interval_;
    QComboBox* ComboBox1_;
    QRadioButton *RadioButton1_, *RadioButton2_;
    QLineEdit* remfilename_;
    QCheckBox* sendalarm_;
    QRadioButton *RadioButton3_, *RadioButton4_;
    QLineEdit* alarmfilename_;
    QCheckBox* CheckBox1_;
    QSpinBox* SpinEdit1_;
};

}  // namespace vdl::ui
