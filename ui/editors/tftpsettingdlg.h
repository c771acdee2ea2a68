#pragma once
// The FTP settings dialog ("FTP - yleiset asetukset"): seven controls over the FTP settings
// record; its checks are FtpSettingsForm's.
#include <QDialog>

#include "alarms/editors/ftpsettingsform.h"
#include "ui/prompter.h"

class QCheckBox;
class QLineEdit;

namespace vdl::ui {

class Tftpsettingdlg : public QDialog {
    Q_OBJECT
  public:
    explicit Tftpsettingdlg(Prompter& prompter, QWidget* parent = nullptr);

    // Shows the dialog modally; true on "Ok", when the record has been updated.
    bool EditFtpSettings(vdl::engine::FtpSettingsRecord& rec);
    void Open(const vdl::engine::FtpSettingsRecord& rec);
    void Store(vdl::engine::FtpSettingsRecord& rec) const;
    // "Ok": true when the dialog was accepted.
    bool OKBtnClick();

  private:
    vdl::alarms::FtpSettingsForm ToForm() const;

    Prompter& prompter_;
    QLineEdit *rh_, *u_, *p_, *rp_, *arp_;
    QCheckBox *pm_, *dl_;
};

}  // namespace vdl::ui
