/*
 * Connects the recording player to the station: camera lookups by number, caption drawing, picture
 * correction and the opening of recordings. MakePlayerTools packs these into callbacks, and slave
 * windows call the camera helpers directly. Nothing about a camera is kept here, so a changed name
 * or address shows at the next call.
 */
#include "ui/player/playertools.h"

#include "engine/camera/twebcam.h"
#include "engine/helpers/captions.h"
#include "engine/helpers/pictures.h"
#include "engine/manager/twebcammanager.h"
#include "platform/thread/mainthread.h"
#include "recordings/format/openrecordingreader.h"

namespace vdl::ui {

namespace {

// Camera numbers start at 1 and Count() itself is valid: with 3 cameras, 1 to 3 are looked up,
// while 0 and 4 give null. Current() returns 0 without a context, which therefore also ends as "no
// camera".
const vdl::engine::twebcam* CameraOf(const PlayerStation& station, int camera) {
    auto* manager = station.manager ? station.manager() : nullptr;
    if (!manager || camera < 1 || camera > manager->Count()) return nullptr;
    return manager->CameraByIndex(camera);
}

int Current(const PlayerStation& station) {
    return station.context ? station.context->CurrentCamera.load() : 0;
}

}  // namespace

std::string CameraName(const PlayerStation& station, int camera) {
    const auto* c = CameraOf(station, camera);
    return c ? c->Settings()->Name() : std::string();
}

std::string CameraAddress(const PlayerStation& station, int camera) {
    const auto* c = CameraOf(station, camera);
    return c ? c->Settings()->Address() : std::string();
}

std::string CameraRecordFolder(const PlayerStation& station, int camera) {
    const auto* c = CameraOf(station, camera);
    return c ? c->RecordFolder() : std::string();
}

void DrawCameraCaption(const PlayerStation& station, int camera, QImage& picture, double time) {
    if (!station.context) return;
    const auto settings = station.context->CaptionSettings.Get();
    if (!settings->CaptionOn()) return;
    // QImage shares pixels between copies; detaching first keeps the caption out of other copies
    // of this picture.
    picture.detach();
    vdl::engine::drawcaption(
        picture,
        vdl::engine::expandcaption(settings->Template(), CameraName(station, camera),
                                   CameraAddress(station, camera), time),
        *settings);
}

// The lambdas copy the station but hold the prompter by reference, so the prompter and the context
// must outlive the returned tools.
vdl::rec::PlayerTools MakePlayerTools(const PlayerStation& station, Prompter& prompter) {
    vdl::rec::PlayerTools tools;
    tools.open_reader = [&prompter](const std::string& path) {
        // While the reader program starts and answers, the hand-off queue is served (cameras
        // keep delivering), but no user input is taken.
        return vdl::rec::OpenRecordingReader(
            path, [] { vdl::platform::MainThread::ServePending(); }, {},
            [&prompter](const std::string& m) { prompter.ShowMessage(m, MessageKind::Error); });
    };
    // Replaces the default opener whole, including its serving of the queue and its error message.
    if (station.open_reader) tools.open_reader = station.open_reader;
    tools.captions_on = [station] {
        return station.context && station.context->CaptionSettings.Get()->CaptionOn();
    };
    // The current camera is read at each draw, so a new selection changes the caption of the next
    // picture.
    tools.draw_caption = [station](QImage& picture, double time) {
        DrawCameraCaption(station, Current(station), picture, time);
    };
    tools.auto_levels = [](QImage& picture, int clip, int blend) {
        vdl::engine::AutoLevels(picture, clip, blend);
    };
    tools.rotate180 = [](const QImage& source) {
        QImage turned;
        vdl::engine::Rotate180Bitmap(source, turned);
        return turned;
    };
    tools.current_camera = [station] { return Current(station); };
    tools.select_camera = station.select_camera;
    return tools;
}

}  // namespace vdl::ui
