#pragma once
// The main window's commands that change the camera list and the cameras' stored settings:
// create, edit, the four deletes (optionally with the cameras' pictures), the camera base
// folder, the model editor, saving and loading the camera definitions, the refresh and the
// recording mode of the marked cameras, and the current camera's last HTTP header.
//
// The windows they open and the windows of other subsystems they refresh are hooks. An empty
// hook means the piece is not in this station: the command that needs it is hidden from the
// menus (Available), and a refresh hook left empty is skipped.
//
// Main thread. The deletes, the folder change and the loading refuse to run while any camera
// runs; editing stops the one camera it edits and starts it again in its mode on every way
// out.
#include <functional>
#include <optional>
#include <string>

#include "engine/camera/twebcamsettings.h"
#include "engine/manager/twebcammanager.h"
#include "engine/settings/tmaincontext.h"
#include "ui/passwordgates.h"
#include "ui/prompter.h"
#include "ui/stationview.h"

namespace vdl::ui {

inline constexpr const char* kStopBeforeNew = "Pysäytä kamerat ennen uuden kameran lisäämistä";
inline constexpr const char* kStopBeforeDelete = "Pysäytä kamerat ennen kameran poistamista";
inline constexpr const char* kStopBeforeDeletes = "Pysäytä kamerat ennen kameroiden poistamista";
inline constexpr const char* kStopBeforeFolder = "Pysäytä kamerat ennen kansion vaihtamista";
inline constexpr const char* kNoCamerasToDelete = "Kameroita ei ole poistettavaksi";
inline constexpr const char* kDeleteCameraPictures =
    "Haluatko poistaa kaikki tähän kameraan liittyvät kuvat?";
inline constexpr const char* kDeleteCamerasPictures =
    "Haluatko poistaa kaikki näihin kameroihin liittyvät kuvat?";
inline constexpr const char* kDeleteSelectedQuestion =
    "Oletko varma että haluat poistaa kaikki VALITUT kamerat ?";
inline constexpr const char* kDeleteDisabledQuestion =
    "Oletko varma että haluat poistaa kaikki DISABLOIDUT kamerat ?";
inline constexpr const char* kDeleteAllQuestion = "Oletko varma että haluat poistaa KAIKKI kamerat ?";
inline constexpr const char* kOverwriteQuestion =
    "Tiedosto on jo olemassa. Haluatko kirjoittaa päälle?";
inline constexpr const char* kHeaderTitle = "Header display - ";
inline constexpr const char* kFolderTitle = "Valitse kamerakansio";
inline constexpr const char* kDefinitionsFilter = "Kameramääritykset (*.def)";

struct CameraListHooks {
    // The camera editor on a record (is_new: "Luo uusi kamera"); true when confirmed.
    std::function<bool(vdl::engine::twebcamsettings&, bool is_new)> EditCamera;
    // The camera model editor (modal).
    std::function<bool()> EditCameraModels;
    // "Muuta virkistystaajuus" with a value in seconds; "Muuta tallennusasetuksia" with a
    // recording mode. nullopt when cancelled.
    std::function<std::optional<int>(int seconds)> AskRefresh;
    std::function<std::optional<int>(int mode)> AskRecordMode;
    // The text viewer with a file and a title.
    std::function<void(const std::string& path, const std::string& title)> ShowTextFile;
    // The scheduler applies a camera's schedule.
    std::function<void(int camera)> ApplyCameraSchedule;
    // The quick bar: open or not, and its state.
    std::function<bool()> QuickBarOpen;
    std::function<void()> QuickBarSaveState;
    std::function<void()> QuickBarReload;
    std::function<void()> QuickBarRemoveAllButtons;
    std::function<void()> ClearQuickBarList;
    // The multi-camera grid.
    std::function<void()> ClearMultiCamGrid;
    std::function<void()> FillMultiCamGrid;
    std::function<void()> RepaintMultiCamGrid;
    // The recordings browser: open a camera's folder and show its last entry.
    std::function<void(const std::string& folder)> OpenRecordingsFolder;
    // The picture view shows a file.
    std::function<void(const std::string& file)> LoadPictureFile;
};

class CameraListCommands {
  public:
    CameraListCommands(vdl::engine::tmaincontext& context, PasswordGates& gates,
                       Prompter& prompter, StationView& view, CameraListHooks hooks);

    void SetManager(vdl::engine::twebcammanager* manager) { manager_ = manager; }
    CameraListHooks& Hooks() { return hooks_; }

    // Whether a command's window is in this station (menus hide what is not).
    enum class Command { New, Edit, Models, Refresh, RecordMode, Header };
    bool Available(Command command) const;

    void New1Click();
    void Edit2Click();
    void Deletecurrentwebcam1Click();
    void Deleteselectedwebcams1Click();
    void Deletedisabledwebcams1Click();
    void Deleteallwebcams1Click();
    void SelectWebcamFolder1Click();
    void CameraDefinitions1Click();
    void ExportCameraDefintions1Click();
    void ImportCameraDefinitions1Click();
    void Changerefreshrateforselectedwebcams1Click();
    void Changesavesettingsforselectedwebcams1Click();
    void Showlastheader1Click();

  private:
    enum class Which { Marked, Disabled, All };
    void DeleteMany(Which which);
    // Rebuilds the camera list from webcams.def and makes camera 1 current.
    void Reload(bool fill_multicam, bool reload_quick_bar);
    // The folder clean-up of one camera; its message when the folder stays.
    void CleanUp(const std::string& name, bool with_added_header);
    void ChangeMarked(const std::function<void(vdl::engine::twebcamsettings&)>& change);
    void AfterCameraChange();
    bool QuickBarOpen() const { return hooks_.QuickBarOpen && hooks_.QuickBarOpen(); }
    static void Run(const std::function<void()>& hook) {
        if (hook) hook();
    }
    bool RefuseWhileRunning(const char* message);
    // "Määritettyjä kameroita ei ole" when there are none; true then.
    bool TellNoCameras();
    vdl::engine::twebcammanager& Manager() const;
    int Count() const { return manager_ ? manager_->Count() : 0; }
    void Tell(const std::string& text, MessageKind kind = MessageKind::Information);
    bool AskYes(const std::string& text, MessageKind kind = MessageKind::Information);

    vdl::engine::tmaincontext& context_;
    PasswordGates& gates_;
    Prompter& prompter_;
    StationView& view_;
    CameraListHooks hooks_;
    vdl::engine::twebcammanager* manager_ = nullptr;
};

}  // namespace vdl::ui
