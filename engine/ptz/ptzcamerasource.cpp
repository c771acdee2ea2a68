/*
 * Answers the senders' questions from the manager, giving out shared pointers so that settings and
 * models outlive a later replacement.
 */
#include "engine/ptz/ptzcamerasource.h"

#include "engine/manager/twebcammanager.h"

namespace vdl::engine {

std::optional<PtzCamera> ManagerPtzSource::Camera(int n) {
    twebcam* camera = manager_.CameraByIndex(n);
    if (camera == nullptr) return std::nullopt;
    PtzCamera c;
    c.maker_family = camera->MakerFamily();
    c.settings = camera->Settings();
    c.session_cookie = camera->SessionCookie();
    return c;
}

ProxySettings ManagerPtzSource::Proxy() const { return manager_.Proxy(); }

std::shared_ptr<const ModelTable> ManagerPtzSource::Models() const { return manager_.Models(); }

// The result is used while the caller still holds its shared pointer to the table; keep that
// order.
const tcameradefinition* FindCameraModel(const ModelTable& models, const twebcamsettings& s) {
    return models.Find(s.ModelName());
}

}  // namespace vdl::engine
