/*
 * Answers questions about a camera by its number, asking the manager afresh on each call. Lookups
 * of a single camera pass through Exists first, so a missing manager, a number out of range or an
 * empty place gives an empty answer instead of a null dereference.
 */
#include "ui/quickbar/quickbarcameras.h"

#include "engine/manager/twebcammanager.h"

namespace vdl::ui {

int QuickBarCameras::Count() const { return manager_ ? manager_->Count() : 0; }

// Numbers run from 1 up to and including Count. The order of the tests matters: CameraByIndex is
// asked only once the manager and the range are known to be good.
bool QuickBarCameras::Exists(int camera) const {
    return manager_ && camera > 0 && camera <= manager_->Count() &&
           manager_->CameraByIndex(camera) != nullptr;
}

std::optional<std::string> QuickBarCameras::NameOf(int camera) const {
    if (!Exists(camera)) return std::nullopt;
    return manager_->CameraByIndex(camera)->Settings()->Name();
}

int QuickBarCameras::NumberOf(std::string_view name) const {
    return manager_ ? manager_->IndexOfName(name) : -1;
}

std::string QuickBarCameras::HintOf(int camera) const {
    if (!Exists(camera)) return {};
    const auto s = manager_->CameraByIndex(camera)->Settings();
    // A camera "Gate" without a description and with path "g.jpg" gives "Gate", LF CR, "g.jpg".
    std::string hint = s->Name() + "\n\r";
    if (!s->Description().empty()) hint += s->Description() + "\n\r";
    return hint + s->SnapshotPath();
}

std::optional<QImage> QuickBarCameras::Thumbnail(int camera) const {
    if (!Exists(camera)) return std::nullopt;
    return manager_->ThumbnailBitmap(camera);
}

bool QuickBarCameras::Motion(int camera) const {
    return Exists(camera) && manager_->CameraByIndex(camera)->MotionMarker.load();
}

std::string QuickBarCameras::WebPageUrl(int camera) const {
    if (!Exists(camera)) return {};
    try {
        return manager_->CameraByIndex(camera)->WebPageUrl();
    } catch (...) {
        // A failure while making the address counts as having no page.
        return {};
    }
}

std::vector<int> QuickBarCameras::Marked() const {
    std::vector<int> marked;
    for (int n = 1; n <= Count(); ++n)
        if (Exists(n) && manager_->CameraByIndex(n)->Marked) marked.push_back(n);
    return marked;
}

}  // namespace vdl::ui
