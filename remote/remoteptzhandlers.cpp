// The pan-tilt-zoom and extra-function commands of a request: the camera's model gives the
// address, the camera's settings the rest; the HTTP request leaves from the request worker.
#include <utility>

#include "engine/camera/twebcam.h"
#include "engine/manager/twebcammanager.h"
#include "platform/thread/td5thread.h"
#include "remote/parseremoterequest.h"
#include "remote/sendcameracommand.h"
#include "remote/tmessagehandlerthread.h"

namespace vdl::remote {

namespace {

// Key 11 reaches the default case; PtzCommand does not ask for keys above it.
std::string ModelAddress(const vdl::engine::tcameradefinition& m, int key) {
    switch (key) {
        case 1: return m.PtzLeft();
        case 2: return m.PtzRight();
        case 3: return m.PtzUp();
        case 4: return m.PtzDown();
        case 5: return m.PtzHome();
        case 6: return m.PtzZoomIn();
        case 7: return m.PtzZoomOut();
        case 8: return m.PtzFocusNear();
        case 9: return m.PtzFocusFar();
        case 10: return m.PtzFocusAuto();
        default: return m.PresetTemplate();
    }
}

}  // namespace

// Gathers everything the command needs in one hand-off, then sends from this worker. Keys 1 to 10
// are moves, zoom and focus, 11 goes to a preset and 12 runs an extra function.
void tmessagehandlerthread::PtzCommand(int key) {
    const int number = request_.camnum();
    const int preset = request_.presetnum();
    CameraCommandTarget target;
    target.number = number;
    std::string templ;
    std::string extra_url;
    bool extra_relative = false;
    bool found = false;
    vdl::platform::Synchronize([&] {
        auto* m = env_.hooks->Manager ? env_.hooks->Manager() : nullptr;
        auto* cam = m ? m->CameraByIndex(number) : nullptr;
        if (!cam) return;
        target.settings = cam->Settings();
        if (!target.settings) return;
        const auto models = m->Models();
        const auto* model = models ? models->Find(target.settings->ModelName()) : nullptr;
        if (!model) return;
        found = true;
        // Only the model lookup uses the swapped key: 1 becomes 2 and 4 becomes 3. The choices
        // after the hand-off use key, which is the same for 11 and 12.
        int k = key;
        // A camera mounted upside down swaps left with right and up with down.
        if (target.settings->Turn() && k >= 1 && k <= 4) k = (k % 2 == 1) ? k + 1 : k - 1;
        if (k <= 11) templ = ModelAddress(*model, k);
        if (preset > 0) target.preset_code = cam->PresetCode(preset);
        target.cookie = cam->SessionCookie();
        target.proxy = m->Proxy();
        // For key 12 the preset number selects the extra function, counted from 1.
        if (k == 12 && preset >= 1 && preset <= vdl::engine::twebcamsettings::kExtraFunctionCount) {
            const auto entry = target.settings->ExtraFunction(preset);
            // A function meant for the browser leaves extra_url empty.
            if (!entry.OpenInBrowser()) extra_url = cam->ExtraFunctionUrl(preset);
            extra_relative = AsciiLower(entry.Url().substr(0, 5)) != "http:";
        }
    });
    // An unknown camera or model does nothing and says done.
    if (!found) return;
    if (env_.hooks->ZorPtzMove) {
        target.maker_move = [this, number](const std::string& text) {
            env_.hooks->ZorPtzMove(number, text);
        };
    }
    // The transfers run on this thread's own loop, so without a current thread object nothing can
    // be sent.
    auto* worker = vdl::platform::Td5Thread::Current();
    if (!worker) return;
    // The preset number is passed on only for key 11; for a move it becomes 0.
    if (key == 12) {
        SendExtraFunction(worker->Loop(), target, extra_url, extra_relative);
    } else if (!SendCameraCommand(worker->Loop(), target, templ, key == 11 ? preset : 0)) {
        reply_.set_status(RemoteStatusUnknownCommand);
    }
    // Read after sending, and also after a failed command, so the reply carries the camera's
    // present state.
    FillCameraStatus();
}

}  // namespace vdl::remote
