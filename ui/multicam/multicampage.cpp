/*
 * Runs the multi-camera page: the camera grid with a check box and a spin box below it that rotate
 * the enabled cameras through its cells on a timer. StorePeriod folds the two controls into one
 * signed number in the backup settings, and ApplyRotationSetting unfolds such a number at
 * start-up. Changes made through the controls pass the operator gate first, and a refusal puts the
 * control back as it was; the timer's own ticks ask nothing.
 */
#include "ui/multicam/multicampage.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "engine/manager/twebcammanager.h"
#include "engine/multicam/rotation.h"
#include "engine/settings/tmaincontext.h"
#include "ui/startuprules.h"

namespace vdl::ui {

namespace {

// The period in seconds of a stored rotation setting (negative while off); the box holds it
// within its range, and a damaged record's -2147483648 has no positive twin in an int.
int StoredPeriod(std::int32_t stored) {
    // Widened before abs(), so -2147483648 becomes 2147483648 and is then cut to 300, which fits
    // an int again; -5 gives 5.
    return static_cast<int>(std::min<std::int64_t>(std::abs(std::int64_t{stored}), kRotationMaxSeconds));
}

}  // namespace

MultiCamPage::MultiCamPage(vdl::engine::tmaincontext& context, vdl::engine::twebcammanager& manager,
                           DecodedFrames& decoded, QWidget* parent)
    : QWidget(parent), context_(context), manager_(manager) {
    setObjectName(QStringLiteral("TabSheet1"));
    DrawGrid13_ = new MultiCamGrid(context, manager, decoded, MultiCamGrid::Style::Page, this);
    rotatecheckbox_ = new QCheckBox(QStringLiteral("Kierrätä kuvia joka"), this);
    rotatecheckbox_->setObjectName(QStringLiteral("rotatecheckbox"));
    SpinEdit1_ = new QSpinBox(this);
    SpinEdit1_->setObjectName(QStringLiteral("SpinEdit1"));
    // Range and value are set before the signal is connected below, so building the page neither
    // asks for the password nor writes the setting.
    SpinEdit1_->setRange(kRotationMinSeconds, kRotationMaxSeconds);
    SpinEdit1_->setValue(5);
    auto* seconds = new QLabel(QStringLiteral("Sekuntia"), this);
    autorotatetimer_.setObjectName(QStringLiteral("autorotatetimer"));

    auto* bar = new QHBoxLayout;
    bar->addWidget(rotatecheckbox_);
    bar->addWidget(SpinEdit1_);
    bar->addWidget(seconds);
    bar->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(DrawGrid13_, 1);
    layout->addLayout(bar);

    // The operator's clicks only: the start-up and the code set the box without a signal.
    connect(rotatecheckbox_, &QCheckBox::clicked, this, [this] { rotatecheckboxClick(); });
    // Unlike clicked, valueChanged also fires when code sets the value, so code that must not
    // trigger the handler blocks the box's signals.
    connect(SpinEdit1_, &QSpinBox::valueChanged, this, [this] { SpinEdit1Change(); });
    connect(&autorotatetimer_, &QTimer::timeout, this, [this] { autorotatetimerTimer(); });
    DrawGrid13_->CameraClicked = [this](int n) { DrawGrid13MouseDown(n); };
}

void MultiCamPage::StorePeriod() {
    const int period = SpinEdit1_->value();
    // With 10 in the box this stores 10 while checked and -10 while not, so the period outlives
    // switching the rotation off.
    SetI32At(context_.BackupSettings, kBackupRotation,
             rotatecheckbox_->isChecked() ? period : -period);
}

void MultiCamPage::ApplyRotationSetting(int stored) {
    // Zero holds no period, so it is taken as off with 5 seconds in the box.
    if (stored == 0) stored = -5;
    {
        const QSignalBlocker quiet(SpinEdit1_);
        SpinEdit1_->setValue(StoredPeriod(stored));
    }
    rotatecheckbox_->setChecked(false);
    autorotatetimer_.stop();
    if (stored > 0) {
        rotatecheckbox_->setChecked(true);
        // setChecked() emits no clicked signal, so the handler is called by hand. It asks the
        // gate, starts the timer and stores the period as the box holds it: a stored 1000 becomes
        // 300. A refusal unchecks the box again and the timer stays stopped.
        rotatecheckboxClick();
    }
}

void MultiCamPage::ApplyGridSize(int rows, int cols) {
    DrawGrid13_->SetGridSize(rows, cols);
    DrawGrid13_->FillCells();
}

void MultiCamPage::rotatecheckboxClick() {
    if (!Gate()) {
        // A refused password leaves the rotation as it was.
        const QSignalBlocker quiet(rotatecheckbox_);
        // The click has already flipped the box when this runs; flipping it once more restores it.
        rotatecheckbox_->setChecked(!rotatecheckbox_->isChecked());
        return;
    }
    if (rotatecheckbox_->isChecked()) {
        autorotatetimer_.start(SpinEdit1_->value() * 1000);
    } else {
        autorotatetimer_.stop();
    }
    StorePeriod();
}

void MultiCamPage::SpinEdit1Change() {
    if (!Gate()) {
        const QSignalBlocker quiet(SpinEdit1_);
        SpinEdit1_->setValue(StoredPeriod(I32At(context_.BackupSettings, kBackupRotation)));
        return;
    }
    // The running timer takes the new period at its next tick.
    StorePeriod();
}

void MultiCamPage::autorotatetimerTimer() {
    try {
        // The rotation works on a copy, so an exception halfway leaves the grid's own cells
        // untouched.
        vdl::engine::CellMatrix cells = DrawGrid13_->Cells();
        const auto enabled = [this](int n) {
            const auto* camera = manager_.CameraByIndex(n);
            return camera && camera->Settings()->Enabled();
        };
        if (vdl::engine::RotateCells(cells, DrawGrid13_->Rows(), DrawGrid13_->Cols(),
                                     manager_.Count(), enabled))
            DrawGrid13_->SetCells(cells);
    } catch (...) {
        // The next tick tries again.
    }
    // After a change from 10 to 3 seconds the wait under way still lasts 10, and the next one 3.
    if (autorotatetimer_.isActive()) autorotatetimer_.setInterval(SpinEdit1_->value() * 1000);
}

void MultiCamPage::DrawGrid13MouseDown(int n) {
    if (n < 1 || n > manager_.Count()) return;
    if (!Gate()) return;
    if (SelectCamera) SelectCamera(n);
    DrawGrid13_->InvalidateAll();
}

}  // namespace vdl::ui
