/*
 * Builds the panel's labels and buttons and refreshes them from a camera. Update gathers the
 * camera's state into plain facts, lets the widget-free functions of statuspaneltext decide the
 * texts and button states, and copies their answers into the widgets. It keeps no camera pointer,
 * so the panel shows the state of the last call until Update runs again.
 */
#include "ui/liveview/statuspanel.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "engine/camera/recordingwindow.h"
#include "engine/camera/twebcam.h"
#include "engine/models/cameramodels.h"
#include "ui/liveview/statuspaneltext.h"

namespace vdl::ui {

namespace {

// The caption stays short for the narrow column; the tip says the whole of what it does.
QToolButton* ModeButtonWidget(QWidget* parent, const char* name, const QString& text,
                              const QString& tip) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(tip);
    b->setCheckable(true);
    return b;
}

}  // namespace

StatusPanel::StatusPanel(QWidget* parent) : QWidget(parent) {
    setObjectName("Panel9");
    label2_ = new QLabel(this);
    label2_->setObjectName("Label2");
    label4_ = new QLabel(this);
    label4_->setObjectName("Label4");
    label16_ = new QLabel(this);
    label16_->setObjectName("Label16");
    mon_ = ModeButtonWidget(this, "monbtn", "Seuranta", "Kameran seuranta - ei talletusta");
    motion_ = ModeButtonWidget(this, "motionbtn", "Liiketunnistus", "Kamera tallettaa liikkeessä");
    no_motion_ = ModeButtonWidget(this, "no_motionbtn", "Ei-liike tunnistus",
                                  "Kamera tallettaa jos ei liikettä");
    rec_ = ModeButtonWidget(this, "recbtn", "Talletus", "Kamera tallettaa joka ruudun");
    stop_ = ModeButtonWidget(this, "stopbtn", "Pysäytetty", "Kamera pois päältä");
    patrol_ = ModeButtonWidget(this, "patrolbtn", "Partio", "Partiointi päälle/pois");
    patrol_->setProperty("imageIndex", 72);
    // Patrol starts unavailable; Update enables it once the camera's model is known to have
    // presets.
    patrol_->setEnabled(false);

    auto* group = new QButtonGroup(this);
    // Checking one button releases the others, so Update only has to check the right one. The
    // patrol button stays outside the group because it can be down together with a mode.
    group->setExclusive(true);
    for (QToolButton* b : {mon_, motion_, no_motion_, rec_, stop_}) group->addButton(b);
    // Two rows of three, so the panel stays narrow enough for the thumbnail column and every
    // caption shows whole.
    auto* buttons = new QGridLayout;
    buttons->setSpacing(2);
    QToolButton* const order[] = {mon_, motion_, no_motion_, rec_, stop_, patrol_};
    for (int i = 0; i < 6; ++i) {
        QToolButton* b = order[i];
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // Row and column come from the index: stop_ at 4 lands in row 1, column 1, and patrol_ at
        // 5 in row 1, column 2.
        buttons->addWidget(b, i / 3, i % 3);
    }
    // Column 3 holds no button; it takes up the spare width, so the buttons stay packed to the
    // left.
    buttons->setColumnStretch(3, 1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    column->addWidget(label2_);
    column->addWidget(label4_);
    column->addLayout(buttons);
    column->addWidget(label16_);
}

// An unknown mode yields the stop button here, whereas PressedModeButton answers None for one.
QToolButton& StatusPanel::ModeButton(int mode) {
    switch (mode) {
        case vdl::engine::kModeMonitor:
            return *mon_;
        case vdl::engine::kModeMotion:
            return *motion_;
        case vdl::engine::kModeNoMotion:
            return *no_motion_;
        case vdl::engine::kModeRecordAll:
            return *rec_;
        default:
            return *stop_;
    }
}

// The checked state is not touched. When the next Update gets a keep answer, the button stays
// disabled as set here.
void StatusPanel::DisablePatrol() {
    patrol_->setEnabled(false);
    patrol_->setProperty("imageIndex", 72);
}

void StatusPanel::Update(const vdl::engine::twebcam* camera,
                         const vdl::engine::ModelTable* models) {
    if (!camera) return;
    // The facts are read once and handed to both the text and the button choice, so Label4 and the
    // pressed button cannot disagree because Running changed in between.
    const auto record = camera->Settings();
    CameraStatusFacts facts;
    facts.enabled = record->Enabled();
    facts.running = camera->Running.load();
    facts.mode = camera->EffectiveMode();
    facts.use_mask = record->UseMask();

    label2_->setText(QString::fromStdString(record->Name()));
    label4_->setText(QString::fromStdString(StatusModeText(facts)));
    switch (PressedModeButton(facts)) {
        case ModeButton::Monitor:
            // setChecked emits toggled but not clicked, so a refresh does not set off a command
            // connected to clicked.
            mon_->setChecked(true);
            break;
        case ModeButton::Motion:
            motion_->setChecked(true);
            break;
        case ModeButton::NoMotion:
            no_motion_->setChecked(true);
            break;
        case ModeButton::Record:
            rec_->setChecked(true);
            break;
        case ModeButton::Stop:
            stop_->setChecked(true);
            break;
        // Nothing is released here: the exclusive group keeps whichever button was down before.
        case ModeButton::None:
            break;
    }
    // This follows the enabled setting, not Running, so a stopped camera that is enabled can still
    // be given a mode.
    for (QToolButton* b : {mon_, motion_, no_motion_, rec_, stop_}) b->setEnabled(facts.enabled);

    // Stays empty without a model table or when the model is not found, which PatrolButton treats
    // like zero presets.
    std::optional<int> presets;
    if (models) {
        if (const auto* model = models->Find(record->ModelName())) presets = model->PresetCount();
    }
    // The qualified name is needed because the member PatrolButton() hides the free function
    // inside this class.
    const PatrolButtonState patrol =
        vdl::ui::PatrolButton(record->ConnectionType(), presets, camera->PatrolRunning.load());
    if (!patrol.keep) {
        patrol_->setEnabled(patrol.enabled);
        patrol_->setChecked(patrol.down);
        patrol_->setProperty("imageIndex", patrol.image);
    }
    label16_->setText(QString::fromStdString(CameraCaption(record->Name(), record->Description())));
    update();
}

}  // namespace vdl::ui
