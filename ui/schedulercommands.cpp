/*
 * Drives a scheduler from a single-shot timer. The gated button and the ungated call meet in
 * Switch, which evaluates at once. Each tick then arms the next, until the switch goes off or the
 * close begins.
 */
#include "ui/schedulercommands.h"

namespace vdl::ui {

SchedulerCommands::SchedulerCommands(PasswordGates& gates,
                                     std::unique_ptr<vdl::alarms::Scheduler> scheduler)
    : gates_(gates), scheduler_(std::move(scheduler)) {
    scheduletimer_.setObjectName(QStringLiteral("scheduletimer"));
    scheduletimer_.setSingleShot(true);
    scheduletimer_.setInterval(kScheduleTickMs);
    QObject::connect(&scheduletimer_, &QTimer::timeout, [this] { scheduletimerTimer(); });
}

SchedulerCommands::~SchedulerCommands() {
    scheduletimer_.stop();
}

void SchedulerCommands::ToolButton1Click(bool down) {
    try {
        gates_.CheckOperatorPassword();
    } catch (...) {
        // The button has moved under the click: draw it where it was.
        if (ShowButton) ShowButton(on_);
        throw;
    }
    Switch(down);
}

void SchedulerCommands::SetSchedulerOn(bool on) {
    Switch(on);
}

void SchedulerCommands::Switch(bool on) {
    on_ = on;
    if (ShowButton) ShowButton(on_);
    if (!on_) {
        scheduletimer_.stop();
        return;
    }
    scheduler_->ForceNextEvaluation();
    scheduletimerTimer();
}

void SchedulerCommands::scheduletimerTimer() {
    scheduletimer_.stop();
    if (closing_) return;
    scheduler_->Tick();
    // Armed only after Tick returns, so evaluations can't pile up behind a slow one. Both flags
    // are read again in case they changed while Tick ran.
    if (on_ && !closing_) scheduletimer_.start();
}

void SchedulerCommands::StopForClose() {
    closing_ = true;
    scheduletimer_.stop();
}

}  // namespace vdl::ui
