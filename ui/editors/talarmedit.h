#pragma once
// The alarm settings editor ("Hälytykset"): the global record or a camera's own. Its logic
// (filling, the "Ok" checks, storing) is AlarmEditForm; this window moves the values in and
// out of its controls, which carry the station's control names.
#include <functional>
#include <string>

#include <QDialog>

#include "alarms/editors/alarmeditform.h"
#include "alarms/manager/alarmsound.h"
#include "ui/prompter.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace vdl::ui {

class Talarmedit : public QDialog {
    Q_OBJECT
  public:
    // global_in_force: the global record as it stands (for "Kopioi yleiset asetukset...").
    Talarmedit(Prompter& prompter, vdl::alarms::AlarmSound& sound,
               std::function<vdl::alarms::talarmsettingsrec()> global_in_force,
               QWidget* parent = nullptr);

    // Shows the editor modally; true on "Ok", when the record and the byte have been updated.
    bool EditAlarmSettings(vdl::alarms::talarmsettingsrec& rec, bool& use_global, bool global);
    // Fills the controls for an opening without running it (EditAlarmSettings and tests).
    void Open(const vdl::alarms::talarmsettingsrec& rec, bool use_global, bool global);
    // After an accepted "Ok": stores the controls into the record and the byte.
    void Store(vdl::alarms::talarmsettingsrec& rec, bool& use_global) const;

    // The handlers.
    bool OK1BtnClick();  // true when the dialog was accepted
    void useglobalClick();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void SpeedButton1Click();

  private:
    vdl::alarms::AlarmEditForm ToForm() const;
    void FromForm(const vdl::alarms::AlarmEditForm& form);
    QWidget* Field(const std::string& name) const;

    Prompter& prompter_;
    vdl::alarms::AlarmSound& sound_;
    std::function<vdl::alarms::talarmsettingsrec()> global_in_force_;
    QGroupBox* globalgroup_;
    QGroupBox* localgroup_;
    QGroupBox* remotegroup_;
    QGroupBox* filtergroup_;
    QCheckBox* useglobal_;
    QCheckBox *logalarm_, *playsound_, *selectcam_, *homepage_;
    QCheckBox *sendmail_, *attachpic_, *callhttp_, *runprog_;
    QCheckBox *filter_, *alarmonmot_, *alarmonlost_;
    QLineEdit *wavname_, *emailaddr_, *subjedit_, *httpreq_, *progname_;
    QSpinBox *emailnum_, *emaildelay_, *filtersecs_, *maxalmrate_;
    QComboBox* ComboBox1_;
    QPushButton* Button4_;
};

}  // namespace vdl::ui
