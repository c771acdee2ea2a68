/*
 * Carries out the recordings tab's commands: opening, finding, copying, moving and deleting files
 * chosen in the browser. The opening commands pass a path to the player through the callbacks in
 * side_, which may be empty and are tested before use. Copying and deleting take a Job first, so
 * one file job runs at a time, then do the file work through RunBesideMainThread. Worker and main
 * thread share failure lists under a mutex, and messages are shown from the main thread only.
 */
#include "ui/browser/recordingscommands.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <mutex>

#include "platform/error.h"
#include "recordings/browser/copymovejob.h"
#include "recordings/browser/deleterecordings.h"
#include "recordings/format/stamps.h"
#include "ui/browser/besidemainthread.h"

namespace vdl::ui {

namespace fs = std::filesystem;
using vdl::rec::kKindMaskFmpg;
using vdl::rec::kKindMaskMjpg;

namespace {

// The kinds that copying and deleting take from the selection.
constexpr int kRecordingKinds = kKindMaskMjpg | kKindMaskFmpg;

// tolower needs a value in the range of unsigned char; a plain char may be negative, hence the
// inner cast.
std::string Lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

RecordingsCommands::RecordingsCommands(vdl::engine::tmaincontext& context, PasswordGates& gates, Prompter& prompter,
                                       vdl::rec::tdiskthumbmanager& browser, vdl::rec::ProgressSink& progress,
                                       RecordingsCommandsSide side)
    : context_(context), gates_(gates), prompter_(prompter), browser_(browser), progress_(progress),
      side_(std::move(side)) {}

// Holds the shared flag for the life of one command. This matters because events are still served
// while the files are worked on, so a second command can start in the middle of the first. The
// throw comes before the flag is set, and a Job that failed to construct runs no destructor, so
// the running job keeps its flag.
RecordingsCommands::Job::Job(RecordingsCommands& commands) : running(commands.job_running_) {
    if (running) throw vdl::platform::VdlError(kFileJobRunning);
    running = true;
}

RecordingsCommands::Job::~Job() {
    running = false;
}

void RecordingsCommands::OpenSelectedRecording() {
    const int n = browser_.CurrentIndex();
    if (browser_.Collection().KindOf(n) == vdl::rec::kKindFolder) {
        browser_.OpenFolder(browser_.CurrentFile());
        return;
    }
    // Without the callbacks the camera is 0 and the picture is not flipped.
    const int camera = side_.current_camera ? side_.current_camera() : 0;
    if (side_.play_camera_file)
        side_.play_camera_file(browser_.CurrentFile(), true, n, camera, side_.current_flip && side_.current_flip(), 0);
}

void RecordingsCommands::OpenFileinMJPEGViewer1Click() {
    gates_.CheckOperatorPassword();
    if (browser_.CurrentFile().empty()) return;
    if (side_.play_file) side_.play_file(browser_.CurrentFile(), true, side_.current_flip && side_.current_flip(), 0);
}

void RecordingsCommands::BitBtn19Click() {
    gates_.CheckOperatorPassword();
    browser_.Refresh();
}

void RecordingsCommands::FindFramebyDateTime1Click() {
    gates_.CheckOperatorPassword();
    if (!side_.pick_datetime) return;
    const auto picked = side_.pick_datetime(side_.now ? side_.now() : 0);
    if (!picked) return;
    // Recordings are looked up by the name of their hour file. Both sides are in lower case, so
    // the case of the name on disk does not matter.
    const std::string wanted = Lower(vdl::rec::HourFileStamp(*picked) + ".mjpg");
    for (const auto& path : browser_.ListedFiles()) {
        if (Lower(fs::path(path).filename().string()) != wanted) continue;
        // The chosen moment goes along as the last argument, where opening a file from the list
        // passes 0. The first match ends the search.
        if (side_.play_file) side_.play_file(path, false, side_.current_flip && side_.current_flip(), *picked);
        return;
    }
    prompter_.ShowMessage(kNoFramesThisHour, MessageKind::Information);
}

void RecordingsCommands::CopyMoveSelectedFiles(bool move) {
    Job job(*this);
    gates_.CheckOperatorPassword();
    browser_.StopLoading();
    const auto files = browser_.GetSelectedFiles(kRecordingKinds);
    if (files.empty()) {
        prompter_.ShowMessage(kNoPicturesChosen, MessageKind::Warning);
        return;
    }
    auto folder = prompter_.ChooseFolder(kCopyMoveFolderTitle, browser_.CurrentFolder());
    if (!folder) return;
    while (folder->size() > 1 && folder->back() == '/') folder->pop_back();

    // Cleared so that an abort left over from earlier does not stop this job at once.
    context_.AbortRequested = false;
    std::atomic<bool> stop{false};
    std::atomic<int> at{0};
    // Guards failures and current, which the callbacks write while the tick reads them.
    std::mutex mutex;
    std::vector<std::string> failures;
    std::string current;
    vdl::rec::CopyMoveCallbacks callbacks;
    callbacks.progress = [&](int n, int, const std::string& file) {
        std::lock_guard lock(mutex);
        at = n;
        current = fs::path(file).filename().string();
    };
    callbacks.failed = [&](const std::string& message) {
        std::lock_guard lock(mutex);
        failures.push_back(message);
    };
    // Two ways to stop: the progress window's cancel, which the tick copies into stop, and the
    // program-wide abort request.
    callbacks.stop = [&] { return stop.load() || context_.AbortRequested.load(); };

    const int total = static_cast<int>(files.size());
    vdl::rec::CopyMoveResult result;
    progress_.Begin(move ? "Siirretään tiedostoja" : "Kopioidaan tiedostoja");
    // No file has number -1, so the first tick fills in the label and bar.
    int shown_at = -1;
    try {
        RunBesideMainThread([&] { result = vdl::rec::CopyMoveFiles(files, *folder, move, callbacks); },
                            [&] {
                                std::vector<std::string> to_show;
                                {
                                    std::lock_guard lock(mutex);
                                    // The messages are taken out under the lock and shown after it
                                    // is released. Otherwise an open message box would keep the
                                    // worker waiting at its next report.
                                    to_show.swap(failures);
                                    if (at != shown_at) {
                                        shown_at = at;
                                        progress_.SetLabel(std::to_string(at.load()) + " / " +
                                                           std::to_string(total) + "  " + current);
                                        // Counts the files before the current one: at file 3 of 4
                                        // the bar stands at 50.
                                        progress_.SetBar(total ? 100 * std::max(0, at - 1) / total : 0);
                                    }
                                }
                                for (const auto& m : to_show) prompter_.ShowMessage(m, MessageKind::Error);
                                if (progress_.Cancelled()) stop = true;
                            });
    } catch (...) {
        // The progress display must be closed on failure too, before the exception goes on to the
        // caller.
        progress_.End();
        throw;
    }
    progress_.End();
    // Read only after the worker has been joined, so result is complete. A move that took no file
    // leaves the listing as it is.
    if (move && result.done > 0) browser_.Refresh();
}

void RecordingsCommands::DeleteSelectedDiskPictures1Click() {
    Job job(*this);
    gates_.CheckAdminPassword();
    // Thumbnail loading is stopped before the files are collected and deleted.
    browser_.StopLoading();
    const auto files = browser_.GetSelectedFiles(kRecordingKinds);
    if (files.empty()) {
        prompter_.ShowMessage(kNoPicturesSelected, MessageKind::Warning);
        return;
    }
    std::mutex mutex;
    std::vector<std::string> failures;
    int deleted = 0;
    // Runs as the tick, so failures appear while the deletion goes on; the last tick after the
    // join shows the remaining ones. The list is emptied under the lock, so each failure is shown
    // once.
    auto show = [&] {
        std::vector<std::string> to_show;
        {
            std::lock_guard lock(mutex);
            to_show.swap(failures);
        }
        for (const auto& f : to_show)
            prompter_.ShowMessage(std::string(vdl::rec::kDeleteFailed) + f, MessageKind::Warning);
    };
    RunBesideMainThread(
        [&] {
            deleted = vdl::rec::DeleteRecordings(files, [&](const std::string& f) {
                std::lock_guard lock(mutex);
                failures.push_back(f);
            });
        },
        show);
    // deleted is written by the worker and read here after its join.
    if (deleted > 0) browser_.Refresh();
}

void RecordingsCommands::DeleteAllPicturesforcurrentwebcam1Click() {
    Job job(*this);
    gates_.CheckAdminPassword();
    if (!side_.camera_count || side_.camera_count() == 0) {
        prompter_.ShowMessage(kNoCamerasForPictureDelete, MessageKind::Information);
        return;
    }
    // No and Cancel both leave everything untouched.
    if (prompter_.Ask(kDeletePicturesQuestion, MessageKind::Warning, Buttons::YesNoCancel) != Answer::Yes) return;
    if (side_.hourglass) side_.hourglass(true);
    try {
        // Without the callback the list is empty and nothing is deleted. Cameras are handled one
        // after the other, each refreshed and reported before the next, so a failure at the third
        // leaves the first two already reported.
        for (const auto& marked : side_.marked_cameras ? side_.marked_cameras()
                                                       : std::vector<std::pair<int, std::string>>{}) {
            const int camera = marked.first;
            const std::string& folder = marked.second;
            // The camera's own record folder: a camera with a data folder of its own keeps its
            // recordings there, not under the base folder.
            RunBesideMainThread([&folder] { vdl::rec::DeleteAllRecordingsIn(folder); });
            browser_.Refresh();
            if (side_.camera_files_deleted) side_.camera_files_deleted(camera);
        }
    } catch (...) {
        // The wait cursor is taken back on failure as well, or it would stay after the error.
        if (side_.hourglass) side_.hourglass(false);
        throw;
    }
    if (side_.hourglass) side_.hourglass(false);
}

}  // namespace vdl::ui
