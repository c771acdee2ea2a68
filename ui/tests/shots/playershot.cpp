// Shows "MJPEG Soitin" with two slaves under a virtual X server, for the screenshot test: a
// station of three cameras over the folder VARDOLIN_HOME names, each camera's hour file one
// colour (kPlayerShotColours), the player on the first camera's file and "Lisää valittu kamera"
// for the other two. Runs until it is killed.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <QAction>
#include <QApplication>
#include <QSlider>
#include <QTimer>

#include "engine/manager/webcamsdef.h"
#include "platform/jpeg.h"
#include "recordings/format/stamps.h"
#include "recordings/tests/playerfixtures.h"
#include "testing/scriptedprompter.h"
#include "ui/tests/fakealarmside.h"
#include "ui/tests/shots/paintreport.h"
#include "ui/tests/shots/playershotcolours.h"
#include "ui/tests/stationkit.h"
#include "ui/tsupamain.h"

namespace {

namespace fs = std::filesystem;
namespace pk = vdl::rec::testkit;

// One hour of frames 3 s apart in the camera's colour, the n-th camera's n - 1 s after the first
// camera's (as the slave tests' files).
void WriteHour(const fs::path& file, QColor colour, int offset) {
    QImage image(QSize(320, 240), QImage::Format_RGB888);
    image.fill(colour);
    const std::string jpeg = pk::rk::AsString(vdl::platform::EncodeJpeg(image, 95));
    std::string bytes;
    for (int s = offset; s < 3600; s += 3) {
        bytes += pk::rk::MjpgRecord(
            jpeg, vdl::rec::TimestampText(pk::rk::Stamp(2026, 3, 5, 10, s / 60, s % 60)));
    }
    pk::rk::WriteFile(file, bytes);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    vdl::ui::testkit::PaintReport paints;
    const char* home_env = std::getenv("VARDOLIN_HOME");
    if (!home_env) return 2;
    const fs::path home = home_env;
    fs::create_directories(home);
    for (const char* name : {"Piha", "Portti", "Halli"}) {
        if (!vdl::engine::WebcamsDef::InFolder(home)
                 .Append(vdl::engine::twebcamsettings::DefaultSettings(name))
                 .has_value())
            return 3;
    }
    vdl::testing::ScriptedPrompter prompter;
    vdl::ui::testkit::FakeAlarmSound sound;
    vdl::ui::StationOptions options;
    options.program_folder = home;
    options.factory = vdl::ui::testkit::IdleFactory();
    options.alarm_sound = &sound;
    vdl::ui::Tsupamain window(options, prompter);
    if (!window.InitSystem()) return 4;
    auto& station = window.station();
    station.Timer3Timer();  // stage two loads the cameras
    auto* manager = station.WebcamManager();
    if (manager->Count() != 3) return 5;
    std::string first;
    for (int camera = 1; camera <= 3; ++camera) {
        const fs::path folder = manager->CameraByIndex(camera)->RecordFolder();
        fs::create_directories(folder);
        WriteHour(folder / "2026030510.mjpg", vdl::ui::testkit::kPlayerShotColours[camera - 1],
                  camera - 1);
        if (camera == 1) first = (folder / "2026030510.mjpg").string();
    }
    vdl::ui::Tmjpegplayer& player = window.Player();
    // Once the player is on the screen: the slaves join, the windows go side by side and a few
    // ticks show a frame in each (player and slaves take turns); then playback stops.
    QTimer::singleShot(500, &player, [&] {
        player.move(0, 0);
        player.Controller().psliderTrackEnd(50);
        auto* add = player.findChild<QAction*>("AddSelectedCamera1");
        for (int camera : {2, 3}) {
            station.Context().CurrentCamera = camera;
            add->trigger();
        }
        if (player.Drone(1)) player.Drone(1)->move(player.frameGeometry().right() + 10, 0);
        if (player.Drone(2)) player.Drone(2)->move(player.frameGeometry().right() + 10, 420);
        player.findChild<QSlider*>("MMSlider1")->setValue(1);
        auto& c = player.Controller();
        c.playbtnClick();
        for (int tick = 0; tick < 6; ++tick) c.slidetimerTimer();
        c.stopbtnClick();
    });
    player.PlayFile(first);
    return 0;
}
