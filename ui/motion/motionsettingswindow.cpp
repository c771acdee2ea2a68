/*
 * Builds the motion settings dialog and keeps its controls in step with the Tmotionsettings model.
 * User input goes to the model through SliderMoved and the button handlers, and FromModel brings
 * the model's state back to the controls. Edit opens the model for a camera, runs the dialog
 * through RunModal and returns the model's record.
 */
#include "ui/motion/motionsettingswindow.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include "platform/guard.h"
#include "ui/modalrun.h"

namespace vdl::ui {

namespace {

QSlider* Track(QWidget* parent, const char* name) {
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(name);
    s->setRange(1, 25);
    s->setTickPosition(QSlider::TicksBelow);
    return s;
}

}  // namespace

MotionSettingsWindow::MotionSettingsWindow(vdl::alarms::Tmotionsettings& settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
    setObjectName("motionsettings");
    setWindowTitle(QString::fromUtf8(vdl::alarms::Tmotionsettings::kCaption));
    track1_ = Track(this, "TrackBar1");
    track1_->setToolTip(
        "Kontrolloi solun kokoa - pienemmät solut käyttävät enemmän prosessoritehoa");
    track2_ = Track(this, "TrackBar2");
    track3_ = Track(this, "TrackBar3");
    radio1_ = new QRadioButton("Nykyinen Webcam", this);
    radio1_->setObjectName("RadioButton1");
    radio2_ = new QRadioButton("Perusasetukset", this);
    radio2_->setObjectName("RadioButton2");
    button1_ = new QPushButton("Palauta oletusasetukset", this);
    button1_->setObjectName("Button1");
    button2_ = new QPushButton("Ok", this);
    button2_->setObjectName("Button2");
    button2_->setDefault(true);
    cancel_ = new QPushButton("Peru", this);
    cancel_->setObjectName("Button3");

    auto* form = new QFormLayout;
    form->addRow("Solun koko", track1_);
    form->addRow("Muutettujen solujen osuus", track2_);
    form->addRow("Herkkyys", track3_);
    auto* radios = new QHBoxLayout;
    radios->addWidget(radio1_);
    radios->addWidget(radio2_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(button1_);
    buttons->addStretch(1);
    buttons->addWidget(button2_);
    buttons->addWidget(cancel_);
    auto* column = new QVBoxLayout(this);
    column->addLayout(radios);
    column->addLayout(form);
    column->addLayout(buttons);

    for (QSlider* s : {track1_, track2_, track3_}) {
        connect(s, &QSlider::valueChanged, this, [this] { SliderMoved(); });
    }
    // RadioButton1Click, bound to both buttons.
    for (QRadioButton* r : {radio1_, radio2_}) {
        // clicked comes only from the user, not from setChecked, so FromModel can set the radio
        // buttons without running this handler again.
        connect(r, &QRadioButton::clicked, this, [this] {
            settings_.RadioButton1Click(radio2_->isChecked());
            FromModel();
        });
    }
    connect(button1_, &QPushButton::clicked, this, [this] {
        vdl::platform::GuardCommand([this] { settings_.Button1Click(); }, ShowMessage);
        // Refilled whether or not the command failed, so the sliders show what the model now
        // holds.
        FromModel();
    });
    connect(button2_, &QPushButton::clicked, this, [this] {
        Button2Click();
        accept();
    });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void MotionSettingsWindow::FromModel() {
    // Each setValue that changes a slider emits valueChanged. Without the flag, a model of 5, 10,
    // 15 shown on sliders still at 1 would be overwritten with 5, 1, 1 as soon as the first slider
    // was set.
    filling_ = true;
    radio1_->setEnabled(settings_.RadioButton1Enabled());
    // A checked radio button of an exclusive pair ignores setChecked(false); it is cleared by
    // checking the other one. Both are therefore set, whichever way the choice goes.
    radio2_->setChecked(settings_.BasicChecked());
    radio1_->setChecked(!settings_.BasicChecked());
    track1_->setValue(settings_.CellSize());
    track2_->setValue(settings_.Threshold());
    track3_->setValue(settings_.Sensitivity());
    filling_ = false;
}

void MotionSettingsWindow::SliderMoved() {
    if (filling_) return;
    settings_.SetCellSize(track1_->value());
    settings_.SetThreshold(track2_->value());
    settings_.SetSensitivity(track3_->value());
}

void MotionSettingsWindow::Open(int camera, bool basic) {
    settings_.Open(camera, basic);
    FromModel();
}

bool MotionSettingsWindow::Button2Click() {
    // Takes the sliders once more before saving, because a model value outside 1 to 25 is limited
    // by its slider while FromModel fills it and the model is not told. A cell size of 30 shows as
    // 25, and 25 is what gets saved.
    SliderMoved();
    // "Virhe tallettaessa asetuksia" is shown and nothing else changed.
    return !vdl::platform::GuardCommand([this] { settings_.Button2Click(); }, ShowMessage);
}

vdl::analysis::tmotionsettingsrec MotionSettingsWindow::Edit(int camera, bool basic) {
    Open(camera, basic);
    // The answer is not used: the record is returned however the window ended, so a caller that
    // must not act during the close checks CloseBegun() itself.
    RunModal(*this);
    return settings_.Record();
}

}  // namespace vdl::ui
