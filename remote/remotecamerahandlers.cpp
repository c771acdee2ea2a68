// The camera commands of a request: the camera check, the camera status, the current picture
// and the camera table. The camera manager is main-thread only: each command takes what it
// needs in one hand-off and does its decoding and encoding here, on the request worker.
#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/camera/framejpeg.h"
#include "engine/camera/twebcam.h"
#include "engine/manager/twebcammanager.h"
#include "platform/cp1252.h"
#include "platform/jpeg.h"
#include "platform/thread/td5thread.h"
#include "remote/tmessagehandlerthread.h"
#include "remote/tremotecamerarec.h"

namespace vdl::remote {

namespace {

using vdl::engine::twebcam;
using vdl::engine::twebcammanager;

// An unset hook and a hook that gives nullptr look the same to callers, so they need only one
// test. Call it inside a hand-off.
twebcammanager* ManagerOf(const RemoteHooks& hooks) {
    return hooks.Manager ? hooks.Manager() : nullptr;
}

// Main thread: the camera's status bytes.
tremotecamerastatus StatusOf(twebcam& cam, const RemoteHooks& hooks, int number) {
    tremotecamerastatus s;
    s.set_running(cam.Running.load());
    // A camera without settings is reported as not enabled.
    const auto settings = cam.Settings();
    s.set_enabled(settings && settings->Enabled());
    s.set_motion_seen(cam.MotionMarker.load());
    s.set_connection_lost(cam.ConnectionLost.load());
    s.set_last_frame_time(cam.LastFrameTime.load());
    // The station's hook, when set, takes precedence over the camera's own flag.
    s.set_patrol_running(hooks.PatrolRunning ? hooks.PatrolRunning(number)
                                             : cam.PatrolRunning.load());
    s.set_mode(cam.EffectiveMode());
    return s;
}

// Takes the camera count, status and picture together, so they belong to one moment. With shared
// hand-offs the call runs under the camera number; otherwise Synchronize fills the local snap
// before returning. The count is set even for a bad number: with 4 cameras, number 5 gives cameras
// 4 and no picture, which lets the caller tell a wrong number from a camera without a frame.
PictureSnapshot TakePicture(const RemoteHooks& hooks, PictureHandOffs* shared, int number) {
    const auto take = [&] {
        PictureSnapshot snap;
        twebcammanager* m = ManagerOf(hooks);
        snap.cameras = m ? m->Count() : 0;
        twebcam* cam =
            m && number >= 1 && number <= snap.cameras ? m->CameraByIndex(number) : nullptr;
        if (!cam) return snap;
        snap.status = StatusOf(*cam, hooks, number);
        snap.decoded = cam->LastDecoded();
        // The stored bytes are fetched only without a decoded frame, so at most one of the two
        // pointers is set.
        if (!snap.decoded) snap.bytes = cam->LastFrame();
        return snap;
    };
    if (shared) return shared->Run(number, take);
    PictureSnapshot snap;
    vdl::platform::Synchronize([&] { snap = take(); });
    return snap;
}

}  // namespace

// Numbers count from 1. Without a manager the count stays 0, so every number fails. On failure the
// reply already holds the bad-camera status and the caller just returns.
bool tmessagehandlerthread::CameraChecked() {
    int count = 0;
    vdl::platform::Synchronize([&] {
        twebcammanager* m = ManagerOf(*env_.hooks);
        count = m ? m->Count() : 0;
    });
    const int cam = request_.camnum();
    if (cam >= 1 && cam <= count) return true;
    reply_.set_status(RemoteStatusBadCamera);
    return false;
}

// With no manager or no such camera the reply gets a default status record instead of an error.
void tmessagehandlerthread::FillCameraStatus() {
    const int number = request_.camnum();
    tremotecamerastatus s;
    vdl::platform::Synchronize([&] {
        twebcammanager* m = ManagerOf(*env_.hooks);
        if (twebcam* cam = m ? m->CameraByIndex(number) : nullptr)
            s = StatusOf(*cam, *env_.hooks, number);
    });
    reply_.set_camera_status(s);
}

// The picture is replaced only when ScaledJpeg gives a result; otherwise the caller keeps the
// full-size one.
void tmessagehandlerthread::ScalePicture(std::string& jpeg) const {
    auto scaled = ScaledJpeg(std::span<const std::uint8_t>(
                                 reinterpret_cast<const std::uint8_t*>(jpeg.data()), jpeg.size()),
                             request_.maxwidth());
    if (scaled) jpeg.assign(scaled->begin(), scaled->end());
}

// Answers with a frame newer than the client's start time. If the first snapshot has none, it
// waits once for the frame board and takes a second snapshot, so a client can poll by sending back
// the last frame time it received.
void tmessagehandlerthread::GetCurrentPicture() {
    const int number = request_.camnum();
    const double after = request_.starttime();
    // The camera check and the picture in one hand-off.
    PictureSnapshot snap = TakePicture(*env_.hooks, env_.picture_handoffs, number);
    if (number < 1 || number > snap.cameras) {
        reply_.set_status(RemoteStatusBadCamera);
        return;
    }
    double newest = snap.status.last_frame_time();
    // Equal times count as not newer: after 10.0 with newest 10.0 waits, after 9.0 goes straight
    // on.
    if (!(after < newest)) {
        // Wait for the frame event, not by looking again and again.
        newest = std::max(newest, env_.board->WaitNewer(number, after, kNewFrameWait));
        // The first snapshot predates the wait, so picture and status are taken again together.
        snap = TakePicture(*env_.hooks, env_.picture_handoffs, number);
        newest = std::max(newest, snap.status.last_frame_time());
    }
    // Set before the checks below, so replies without a picture still carry the time and status.
    reply_.set_frame_time(snap.status.last_frame_time());
    reply_.set_camera_status(snap.status);
    if (!(after < newest)) {
        // No newer frame; a camera whose connection is lost says so in its status instead.
        reply_.set_status(snap.status.connection_lost() ? RemoteStatusOk : RemoteStatusNoNewFrame);
        return;
    }
    std::shared_ptr<const std::vector<std::uint8_t>> bytes = snap.bytes;
    // Get is called here and not in the hand-off, so its work does not hold up the main thread.
    if (snap.decoded) bytes = snap.decoded->Get();
    if (!bytes || bytes->empty()) {
        reply_.set_status(RemoteStatusNoPicture);
        return;
    }
    // The frame goes as it lies; a smaller copy is made once per frame and width.
    const int maxwidth = request_.maxwidth();
    // A width of 0 or less sends the frame unscaled. Without the picture store the copy is made
    // for this request alone, and the full frame goes out if scaling gives nothing.
    if (maxwidth > 0 && env_.pictures) bytes = env_.pictures->For(number, maxwidth, bytes);
    else if (maxwidth > 0) {
        if (auto scaled = ScaledJpeg(*bytes, maxwidth))
            bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(*scaled));
    }
    picture_ = std::move(bytes);
}

// The error status is set first, so each early return reports a file error; only a completed read
// changes it. The main thread supplies just the folder, and the file is read on the worker.
void tmessagehandlerthread::SendCameraList() {
    reply_.set_status(RemoteStatusFileError);
    std::string folder;
    vdl::platform::Synchronize([&] {
        if (twebcammanager* m = ManagerOf(*env_.hooks)) folder = m->BaseFolder();
    });
    if (folder.empty()) return;
    if (folder.back() != '/') folder += '/';
    std::ifstream in(folder + "webcams.def", std::ios::binary);
    if (!in) return;
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return;
    payload_ = std::move(data);
    reply_.set_status(RemoteStatusOk);
}

// Sends one record for each index from 1 to the count, so a record's position gives its camera
// number. A camera without settings still gets a default record: with three cameras and none set
// up for the second, three records go out and the third is still camera 3.
void tmessagehandlerthread::SendCameraTable() {
    std::vector<tremotecamerarec> entries;
    vdl::platform::Synchronize([&] {
        twebcammanager* m = ManagerOf(*env_.hooks);
        if (!m) return;
        const auto models = m->Models();
        for (int i = 1; i <= m->Count(); ++i) {
            tremotecamerarec e;
            twebcam* cam = m->CameraByIndex(i);
            const auto settings = cam ? cam->Settings() : nullptr;
            if (settings) {
                e.set_name(vdl::platform::Utf8ToCp1252(settings->Name()));
                e.set_address(vdl::platform::Utf8ToCp1252(settings->Address()));
                e.set_description(vdl::platform::Utf8ToCp1252(settings->Description()));
                e.set_enabled(settings->Enabled());
                // With an unknown model the name, address and enabled flag are still sent, and the
                // capability fields keep their defaults.
                if (const auto* model = models ? models->Find(settings->ModelName()) : nullptr) {
                    e.set_has_presets(model->PresetCount() > 0);
                    // A capability is read from whether the model has an address for it; the left
                    // move stands for all of pan and tilt.
                    e.set_has_pan_tilt(!model->PtzLeft().empty());
                    e.set_has_zoom(!model->PtzZoomOut().empty());
                    e.set_has_focus(!model->PtzFocusNear().empty());
                    e.set_has_auto_focus(!model->PtzFocusAuto().empty());
                    e.set_preset_count(model->PresetCount());
                    e.set_has_home(!model->PtzHome().empty());
                }
            }
            entries.push_back(e);
        }
    });
    // In this reply camnum carries the number of records, which is 0 without a manager.
    reply_.set_camnum(static_cast<std::int32_t>(entries.size()));
    for (const auto& e : entries) payload_.append(e.bytes.begin(), e.bytes.end());
}

}  // namespace vdl::remote
