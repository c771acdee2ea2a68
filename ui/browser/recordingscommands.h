#pragma once
// The recordings tab's commands: open, find by time, copy, move and delete the browser's
// selected recordings, and delete every recording of the marked cameras. Each passes its gate
// first (a refusal raises and ends the command). File work runs beside the main thread with
// the progress window; "Peru" or "Pysäytä kaikki" stop after the file in hand.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/settings/tmaincontext.h"
#include "recordings/browser/tdiskthumbmanager.h"
#include "recordings/player/playerview.h"
#include "ui/passwordgates.h"
#include "ui/prompter.h"

namespace vdl::ui {

inline constexpr const char* kNoPicturesChosen = "Kuvia ei ole valittu levyltä";
inline constexpr const char* kNoPicturesSelected = "Kuvia ei ole valittu";
inline constexpr const char* kNoCamerasForPictureDelete = "Kameroita ei ole poistettavaksi";
inline constexpr const char* kDeletePicturesQuestion =
    "Haluatko poistaa kaikki valittuihin kameroihin liittyvät kuvat?";
inline constexpr const char* kNoFramesThisHour = "Tämän tunnin aikana ei talletettu yhtään ruutua";
inline constexpr const char* kCopyMoveFolderTitle = "Valitse kohdehakemisto";

// What the commands need of the window and the cameras.
struct RecordingsCommandsSide {
    // The player: file mode (path, autoplay, flip, start time) and camera mode (path,
    // autoplay, browser index, camera, flip, start time).
    std::function<void(const std::string&, bool, bool, double)> play_file;
    std::function<void(const std::string&, bool, int, int, bool, double)> play_camera_file;
    // The current camera (0: none) and its picture-flip setting.
    std::function<int()> current_camera;
    std::function<bool()> current_flip;
    // "Hae päivämäärä ja aika": a picked date-time, nothing when closed.
    std::function<std::optional<double>(double start)> pick_datetime;
    std::function<double()> now;
    // The cameras (number, record folder) marked in the camera grid, in camera order, and
    // how many cameras there are.
    std::function<std::vector<std::pair<int, std::string>>()> marked_cameras;
    std::function<int()> camera_count;
    // A camera's files were deleted: blank its grid thumbnail and the main picture.
    std::function<void(int camera)> camera_files_deleted;
    std::function<void(bool on)> hourglass;
};

inline constexpr const char* kFileJobRunning = "Edellinen tiedostotoiminto on vielä kesken";

class RecordingsCommands {
  public:
    RecordingsCommands(vdl::engine::tmaincontext& context, PasswordGates& gates, Prompter& prompter,
                       vdl::rec::tdiskthumbmanager& browser, vdl::rec::ProgressSink& progress,
                       RecordingsCommandsSide side);

    // The browser's OnOpen: a folder opens in the browser, a file plays in camera mode.
    void OpenSelectedRecording();
    void OpenFileinMJPEGViewer1Click();
    void BitBtn19Click();
    void FindFramebyDateTime1Click();
    void CopyMoveSelectedFiles(bool move);
    void DeleteSelectedDiskPictures1Click();
    void DeleteAllPicturesforcurrentwebcam1Click();

    // True while a copy, move or delete runs beside the main thread (its wait serves the
    // window's events); another of them asked for meanwhile is refused with kFileJobRunning.
    bool JobRunning() const { return job_running_; }

  private:
    // Marks the file job in hand; throws VdlError (kFileJobRunning) while one runs.
    struct Job {
        explicit Job(RecordingsCommands& commands);
        ~Job();
        Job(const Job&) = delete;
        Job& operator=(const Job&) = delete;
        bool& running;
    };

    bool job_running_ = false;
    vdl::engine::tmaincontext& context_;
    PasswordGates& gates_;
    Prompter& prompter_;
    vdl::rec::tdiskthumbmanager& browser_;
    vdl::rec::ProgressSink& progress_;
    RecordingsCommandsSide side_;
};

}  // namespace vdl::ui
