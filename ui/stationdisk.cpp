/*
 * Two QTimers on the main thread drive two background passes, one pruning camera folders and one
 * copying backups. Each pass works on a list of cameras put together on the main thread beforehand
 * and moved into its closure, so it does not walk the camera manager itself. Progress and results
 * return through Synchronize, which runs the status line, the callbacks and the runner's
 * bookkeeping. Stop must come before the members the passes use are destroyed, and the destructor
 * calls it.
 */
#include "ui/stationdisk.h"

#include <exception>
#include <optional>

#include "engine/camera/twebcam.h"
#include "platform/error.h"
#include "recordings/backup/backuprun.h"

namespace vdl::ui {

using vdl::rec::BackupJob;
using vdl::rec::BackupSettings;
using vdl::rec::PruneCamera;

StationDisk::StationDisk(vdl::engine::tmaincontext& context, vdl::engine::twebcammanager& manager,
                         Prompter& prompter, StationView& view, vdl::platform::Clock& clock)
    : context_(context),
      manager_(manager),
      prompter_(prompter),
      view_(view),
      clock_(clock),
      pruner_({}, clock) {
    // The log line is added straight from the pass thread, while the status text below goes
    // through the hand-off.
    pruner_.OnError = [this](const std::string& line) { LogError(line); };
    pruner_.OnCopying = [this](const std::string& path) { StatusFromPass(kCopyingStatus + path); };
    automanagedisktimer_.setInterval(kAutoManageDiskMs);
    QObject::connect(&automanagedisktimer_, &QTimer::timeout,
                     [this] { automanagedisktimerTimer(); });
    backup_timer_.setInterval(vdl::rec::kBackupTimerMs);
    // runner_ is still null here; a tick comes from the event loop, and only after the arm_timer
    // hook has started this timer.
    QObject::connect(&backup_timer_, &QTimer::timeout, [this] { runner_->TimerTick(); });

    vdl::rec::tbackupmc::Hooks hooks;
    hooks.arm_timer = [this](bool on) {
        if (on)
            backup_timer_.start();
        else
            backup_timer_.stop();
    };
    hooks.set_caption = [this](const std::string& caption) { view_.SetCaption(caption); };
    hooks.make_job = [this](const BackupSettings& s) { return MakeBackupJob(s); };
    hooks.start_run = [this](BackupJob job) { StartBackup(std::move(job)); };
    hooks.show_error = [this](const std::string& text) {
        prompter_.ShowMessage(text, MessageKind::Error);
    };
    runner_ =
        std::make_unique<vdl::rec::tbackupmc>(context_.BackupSettings, clock_, std::move(hooks));
    // Pruning ticks from construction on, while the backup timer waits for the runner to arm it.
    automanagedisktimer_.start();
}

StationDisk::~StationDisk() {
    Stop();
}

// The timers stop first, so no tick can start a new pass while the old ones are ended. A second
// call finds both threads null and does nothing.
void StationDisk::Stop() {
    automanagedisktimer_.stop();
    backup_timer_.stop();
    prune_thread_.reset();
    backup_thread_.reset();
}

bool StationDisk::PruneRunning() const {
    return prune_thread_ && !prune_thread_->Finished();
}

bool StationDisk::BackupRunning() const {
    return backup_thread_ && !backup_thread_->Finished();
}

void StationDisk::StatusFromPass(const std::string& text) {
    vdl::platform::Synchronize([&] {
        if (ShowStatus) ShowStatus(text);
    });
}

std::vector<PruneCamera> StationDisk::GatherCameras() const {
    std::vector<PruneCamera> cameras;
    // Indexes are 1-based and gaps are skipped but keep their number: with Count() 3 and no camera
    // 2, the list holds numbers 1 and 3.
    for (int i = 1; i <= manager_.Count(); ++i) {
        auto* cam = manager_.CameraByIndex(i);
        if (!cam) continue;
        const auto settings = cam->Settings();
        // A limit of 0 counts as no limit even when the switch is on.
        if (!settings->DiskLimitOn() || settings->DiskLimit() == 0) continue;
        PruneCamera c;
        c.number = i;
        c.name = settings->Name();
        c.folder = cam->RecordFolder();
        c.limit = settings->DiskLimit();
        // The hour files the writers write now, and the files they hold open.
        for (const vdl::rec::tmjpgwriter* w :
             {static_cast<const vdl::rec::tmjpgwriter*>(&cam->Writer()),
              static_cast<const vdl::rec::tmjpgwriter*>(&cam->EncodedWriter())}) {
            c.spared.push_back(w->HourFileName());
            const std::string open = w->OpenFileName();
            if (!open.empty()) c.spared.push_back(open);
        }
        cameras.push_back(std::move(c));
    }
    return cameras;
}

// A pass started at 10 s that lasts until 35 s makes the ticks at 20 s and 30 s return here; the
// one at 40 s starts the next.
void StationDisk::automanagedisktimerTimer() {
    if (manager_.RunningCount() == 0 || PruneRunning()) return;
    prune_thread_.reset();  // the last pass is over: joining it is immediate
    auto cameras = GatherCameras();
    if (cameras.empty()) return;
    const BackupSettings settings(context_.BackupSettings);
    // The pass thread uses pruner_ too, so its settings change only here, where no pass is
    // running. An edited backup folder thus takes effect at the next pass.
    pruner_.SetSettings({context_.Config.ArchiveBeforeDelete(), settings.BackupFolder()});
    prune_thread_ = vdl::platform::MakeOwnedThread<DiskPassThread>(
        "diskmanage", [this, cameras = std::move(cameras)](const std::function<bool()>& stop) {
            const auto pruned = vdl::rec::PrunePass(pruner_, cameras, stop);
            const std::string message = pruner_.TakeArchiveMessage();
            vdl::platform::Synchronize([&] { PruneDone(pruned, message); });
        });
    prune_thread_->Resume();
}

// The message comes last, so a box waiting for the operator holds up neither the cleared status
// line nor the refresh.
void StationDisk::PruneDone(const std::vector<int>& pruned, const std::string& message) {
    if (ShowStatus) ShowStatus("");
    if (CameraPruned)
        for (int number : pruned) CameraPruned(number);
    if (!message.empty()) prompter_.ShowMessage(message, MessageKind::Error);
}

// Unlike pruning, a backup takes in cameras without a disk limit.
BackupJob StationDisk::MakeBackupJob(const BackupSettings& settings) const {
    BackupJob job;
    job.settings = settings;
    job.base_folder = manager_.BaseFolder();
    for (int i = 1; i <= manager_.Count(); ++i) {
        if (auto* cam = manager_.CameraByIndex(i)) {
            const auto s = cam->Settings();
            job.cameras.push_back({s->Name(), s->DataFolder()});
        }
    }
    return job;
}

void StationDisk::StartBackup(BackupJob job) {
    backup_thread_.reset();  // a run starts only when the last one finished
    backup_thread_ = vdl::platform::MakeOwnedThread<DiskPassThread>(
        "backup", [this, job = std::move(job)](const std::function<bool()>& stop) {
            std::optional<std::string> failure;
            // A failure is caught on this thread and carried to RunFinished, so the runner hears
            // of the end either way; an empty optional means no exception came.
            try {
                vdl::rec::CopyObserver observer;
                observer.copying = [this](const std::string& p) {
                    StatusFromPass(kCopyingStatus + p);
                };
                observer.failed = [this](const std::string& line) { LogError(line); };
                observer.stop = stop;
                vdl::rec::RunBackup(job, clock_, observer);
            } catch (const std::exception& e) {
                failure = e.what();
                LogError(e.what());
            }
            vdl::platform::Synchronize([&] {
                if (ShowStatus) ShowStatus("");
                runner_->RunFinished(failure);
            });
        });
    backup_thread_->Resume();
}

}  // namespace vdl::ui
