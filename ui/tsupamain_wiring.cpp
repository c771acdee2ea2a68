// The windows of the main window reach one another here: the camera editor behind the
// camera-list commands, the camera finder and the text viewer behind the grid menu, the quick
// bar and the display windows behind the tray and the frame router.
#include "ui/tsupamain.h"

namespace vdl::ui {

void Tsupamain::ConnectCommandWindows() {
    SetCameraEditor(
        [this](vdl::engine::twebcamsettings& settings, bool is_new) {
            return CameraEditor().EditCamera(settings, is_new);
        },
        [this] { return EditCameraModels(); });
    EditCameraHook = [this] { cameralist_->Edit2Click(); };

    CameraListHooks& hooks = cameralist_->Hooks();
    hooks.ShowTextFile = [this](const std::string& path, const std::string& title) {
        TextViewer().ShowFile(path, title);
    };
    hooks.QuickBarOpen = [this] { return quickbar_ != nullptr; };
    hooks.QuickBarSaveState = [this] {
        if (quickbar_) quickbar_->SaveState();
    };
    hooks.QuickBarReload = [this] {
        if (quickbar_) quickbar_->Reload();
    };
    hooks.QuickBarRemoveAllButtons = [this] {
        if (quickbar_) quickbar_->RemoveAllButtons();
    };
    hooks.ClearQuickBarList = [this] { ClearQuickBarList(); };
    hooks.ClearMultiCamGrid = [this] { ClearMultiCamGrid(); };
    hooks.FillMultiCamGrid = [this] { FillMultiCamGrid(); };
    hooks.RepaintMultiCamGrid = [this] {
        if (multicam_page_) multicam_page_->Grid().InvalidateAll();
        if (display_windows_) display_windows_->InvalidateAll();
    };

    SetGridDialogs(
        [this](CameraGrid& grid) {
            auto* manager = station_.WebcamManager();
            if (!manager) return;
            const auto chosen = WebcamFinder().Execute(*manager, [&grid] { grid.ComboBox1Change(); });
            // 0: several were chosen and are now the marked cameras.
            if (chosen && *chosen > 0) grid.SelectWebcamResult(chosen);
        },
        [this] { return AskThumbnailSize(); });

    hooks.OpenRecordingsFolder = [this](const std::string& folder) {
        if (auto* browser = station_.DiskThumbManager()) browser->OpenFolder(folder);
    };

    // The recordings tab's "Etsi" and its file properties.
    SetRecordingsSearch([this] {
        auto* browser = station_.DiskThumbManager();
        if (!browser) return;
        if (!searchdlg_)
            searchdlg_ = new Tsearchdlg(*browser, prompter_,
                                        [this](const std::string& path, double start) {
                                            Player().PlayFile(path, false, false, start);
                                        },
                                        this);
        searchdlg_->Execute();
    });
    SetRecordingsProperties([this](const std::string& path) {
        if (!properties_) properties_ = new Tmjpproperties(this);
        properties_->ShowFile(path);
    });

    ShowDisplayWindows = [this](bool visible) {
        if (!display_windows_) return;
        for (int slot = 1; slot <= vdl::engine::kDisplayWindowSlots; ++slot)
            if (Tdispwin* window = display_windows_->Window(slot)) window->setVisible(visible);
    };
}

void Tsupamain::ConnectFrameWindows() {
    // The quick bar is fed last, after the pages and the display windows.
    router_->QuickBarFrame = [this](const vdl::engine::CameraFrame& frame) {
        if (quickbar_) quickbar_->UpdateCamera(frame.index + 1);
    };
}

}  // namespace vdl::ui
