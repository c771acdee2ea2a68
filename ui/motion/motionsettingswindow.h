#pragma once
// The window of the motion settings ("Liiketunnistuksen asetukset"): three sliders, the choice
// between the current camera's own settings and the basic settings, "Palauta oletusasetukset",
// "Ok" and "Peru". The logic is Tmotionsettings; this window only shows its state.
#include <functional>
#include <string>

#include <QDialog>

#include "alarms/tmotionsettings.h"

class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;

namespace vdl::ui {

class MotionSettingsWindow : public QDialog {
    Q_OBJECT
  public:
    MotionSettingsWindow(vdl::alarms::Tmotionsettings& settings, QWidget* parent = nullptr);

    // A failing save of the basic settings is shown here (the window's prompter).
    std::function<void(const std::string&)> ShowMessage;

    // Tmotionsettings.Edit: shows the window modally and returns the record as it stands.
    vdl::analysis::tmotionsettingsrec Edit(int camera, bool basic);
    // Fills the window for an opening without running it (Edit and tests).
    void Open(int camera, bool basic);

    // "Ok": false when the settings could not be saved (the message has been shown).
    bool Button2Click();

  private:
    void FromModel();
    void SliderMoved();

    vdl::alarms::Tmotionsettings& settings_;
    bool filling_ = false;
    QSlider* track1_;
    QSlider* track2_;
    QSlider* track3_;
    QRadioButton* radio1_;
    QRadioButton* radio2_;
    QPushButton* button1_;
    QPushButton* button2_;
    QPushButton* cancel_;
};

}  // namespace vdl::ui
