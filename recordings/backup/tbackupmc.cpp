/*
 * Drives the schedule from timer ticks. ApplySettings computes the next time and ticks once to arm
 * the timer; a due tick starts a run, and RunFinished clears the running flag and computes the
 * time after it.
 */
#include "recordings/backup/tbackupmc.h"

#include <cmath>

#include "platform/datetime.h"
#include "recordings/backup/backupschedule.h"

namespace vdl::rec {

tbackupmc::tbackupmc(const BackupSettingsBytes& record, vdl::platform::Clock& clock, Hooks hooks)
    : clock_(clock), hooks_(std::move(hooks)) {
    // Can call arm_timer before the constructor returns, so the owner's timer must already exist.
    ApplySettings(record);
}

double tbackupmc::Now() const {
    return vdl::platform::ToDateTime(clock_.Now());
}

void tbackupmc::ApplySettings(const BackupSettingsBytes& record) {
    settings_ = BackupSettings(record);
    const double at = settings_.TimeOfDay();
    settings_.SetTimeOfDay(at - std::floor(at));
    if (settings_.AutoBackupOn()) {
        next_ = NextBackupTime(settings_, Now());
        TimerTick();
    } else {
        next_ = 0;
        if (hooks_.arm_timer) hooks_.arm_timer(false);
    }
}

void tbackupmc::TimerTick() {
    // Off during the tick and on again at its end; an early return leaves it off.
    if (hooks_.arm_timer) hooks_.arm_timer(false);
    if (next_ == 0 || !settings_.AutoBackupOn()) return;
    const double now = Now();
    // A run still copying is let finish; its end computes the next time.
    if (now >= next_ && !running_) {
        running_ = true;
        if (hooks_.set_caption) hooks_.set_caption(kBackupRunningCaption);
        // Both hooks must be set, since calling an empty std::function throws; the others are
        // tested first.
        hooks_.start_run(hooks_.make_job(settings_));
    }
    last_tick_ = now;
    if (hooks_.arm_timer) hooks_.arm_timer(settings_.AutoBackupOn());
}

void tbackupmc::RunFinished(const std::optional<std::string>& failure) {
    running_ = false;
    if (failure && hooks_.show_error) hooks_.show_error(kBackupFailedMessage);
    if (hooks_.set_caption) hooks_.set_caption(kBackupIdleCaption);
    // Counted from the end of the run, so times that passed while it was copying are skipped.
    next_ = NextBackupTime(settings_, Now());
}

}  // namespace vdl::rec
