#pragma once
// The station's pieces the recording player and its slaves use: the reader opener (encoded
// video through the reader program, serving the hand-off queue while it waits), captions of the
// current camera, the picture enhancer and turning, and the cameras by number.
#include <functional>
#include <string>

#include "engine/settings/tmaincontext.h"
#include "recordings/player/playercontroller.h"
#include "ui/prompter.h"

namespace vdl::engine {
class twebcammanager;
}

namespace vdl::ui {

// The camera manager may be absent (tests, a station still starting): no names, no folders.
struct PlayerStation {
    vdl::engine::tmaincontext* context = nullptr;
    std::function<vdl::engine::twebcammanager*()> manager;
    std::function<void(int camera)> select_camera;
    // Opens recordings instead of the station's OpenRecordingReader (a reader program of the
    // caller's choice); empty: the station's.
    std::function<std::unique_ptr<vdl::rec::tmjpgfilereader>(const std::string&)> open_reader;
};

vdl::rec::PlayerTools MakePlayerTools(const PlayerStation& station, Prompter& prompter);

// The camera's name, address and record folder ("" for a camera number not in the list).
std::string CameraName(const PlayerStation& station, int camera);
std::string CameraAddress(const PlayerStation& station, int camera);
std::string CameraRecordFolder(const PlayerStation& station, int camera);
// Draws the caption of the camera and time into the picture when captions are on.
void DrawCameraCaption(const PlayerStation& station, int camera, QImage& picture, double time);

}  // namespace vdl::ui
