// The start-up step that makes the station's disk management and backup runner.
#include "ui/station.h"

namespace vdl::ui {

void Station::CreateDiskHousekeeping() {
    if (!manager_) return;
    disk_ = std::make_unique<StationDisk>(context_, *manager_, prompter_, view_);
    disk_->ShowStatus = [this](const std::string& text) {
        if (DiskStatus) DiskStatus(text);
    };
    // The browser shows the current camera's folder: what the prune took goes from its list.
    disk_->CameraPruned = [this](int camera) {
        if (disk_thumbs_ && camera == context_.CurrentCamera.load()) disk_thumbs_->Manager().Refresh();
    };
}

}  // namespace vdl::ui
