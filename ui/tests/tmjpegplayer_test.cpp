#include "ui/player/tmjpegplayer.h"

#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "engine/manager/webcamsdef.h"
#include "platform/jpeg.h"
#include "platform/thread/mainthread.h"
#include "reader/tests/readerfixtures.h"
#include "recordings/format/link/tcsmjpgfilereader.h"
#include "recordings/tests/exportfixtures.h"
#include "recordings/tests/playerfixtures.h"
#include "ui/liveview/zoomgeometry.h"
#include "ui/tests/alarmstationfixture.h"
#include "ui/tsupamain.h"

namespace {

namespace fs = std::filesystem;
namespace kit = vdl::reader::testkit;
namespace pk = vdl::rec::testkit;
using vdl::ui::Tmjpegplayer;

const double kHour = pk::rk::Stamp(2026, 3, 5, 10, 0, 0);

// Every reader program the test started has ended and been reaped.
bool NoChildLeft() {
    for (int i = 0; i < 100; ++i) {
        errno = 0;
        const pid_t r = ::waitpid(-1, nullptr, WNOHANG);
        if (r < 0 && errno == ECHILD) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

bool PoolWhole(vdl::rec::ReaderPortPool& pool) {
    std::vector<std::int32_t> got;
    for (std::int32_t p; (p = pool.Allocate()) != 0;) got.push_back(p);
    for (auto p : got) pool.Release(p);
    return got.size() == vdl::rec::ReaderPortPool::kSlots;
}

class PlayerWindowTest : public vdl::ui::testkit::AlarmStationTest {
  protected:
    vdl::ui::PlayerStation ReaderStation(const fs::path& program, int reply_ms = 5000) {
        vdl::ui::PlayerStation s;
        s.open_reader = [program, reply_ms](const std::string& path) {
            vdl::rec::ReaderLinkOptions o;
            o.program = program;
            o.ports = &kit::TestPorts();
            o.reply_timeout_ms = reply_ms;
            return std::unique_ptr<vdl::rec::tmjpgfilereader>(
                std::make_unique<vdl::rec::tCSmjpgfilereader>(
                    path, [] { vdl::platform::MainThread::ServePending(); },
                    vdl::rec::RunInThreadCallback{}, o));
        };
        return s;
    }
    // A whole main window over this fixture's home and idle cameras.
    vdl::ui::StationOptions WindowOptions() {
        vdl::ui::StationOptions o;
        o.program_folder = Home();
        o.factory = vdl::ui::testkit::IdleFactory();
        o.alarm_sound = &sound_;
        return o;
    }
    vdl::ui::PlayerStation FileStation() {
        vdl::ui::PlayerStation s;
        s.open_reader = [](const std::string& p) { return vdl::rec::OpenRecordingReader(p); };
        return s;
    }
    // Runs `inside` once the player's modal loop runs, then closes the player.
    void WhileOpen(Tmjpegplayer& player, const std::function<void()>& inside) {
        QTimer::singleShot(0, &player, [&player, inside] {
            inside();
            player.Exit1Click();
        });
    }
    // Plays `clip` in file mode and runs one conversion of it into `avi` with the default
    // period; `inside` runs once from inside its progress step. The AVI's frame count (-1 when
    // there is no readable AVI), and whether the player was still open when it had ended.
    struct Converted {
        int frames = -1;
        bool open_after = false;
    };
    Converted Convert(Tmjpegplayer& player, const fs::path& clip, const fs::path& avi,
                      const std::function<void()>& inside) {
        auto* convert = player.findChild<QAction*>("ConvertMJPEGtoAVI1");
        prompter_.ChoosePathNext(avi.string());
        prompter_.ChooseIndexNext(1);  // Motion JPEG
        bool done_inside = false;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, &player, [&] {
            if (player.GetPeriod().isVisible()) {
                for (auto* b : player.GetPeriod().findChildren<QPushButton*>())
                    if (b->text() == "Ok") b->click();
                return;
            }
            if (done_inside || !player.Progress().isVisible() ||
                !player.Progress().Label1().text().startsWith("Käsitellään ruutua "))
                return;
            done_inside = true;
            // Posted too, so that the driver goes on ticking inside whatever it opens.
            QTimer::singleShot(0, &player, inside);
        });
        driver.start(1);
        Converted result;
        // Posted: the driver's ticks run inside the conversion's steps.
        QTimer::singleShot(0, &player, [&] {
            convert->trigger();
            result.open_after = player.isVisible();
            player.Exit1Click();
        });
        player.PlayFile(clip.string(), false, false, 0);
        EXPECT_TRUE(done_inside);
        const auto probed = pk::ProbeVideo(avi);
        if (probed.count("nb_read_frames")) result.frames = std::stoi(probed.at("nb_read_frames"));
        return result;
    }
};

// An encoded-video recording through the real reader program: every frame shown equals what
// ffmpeg decodes, a step back shows the one before, the end says so, and the reader program
// and its ports are gone when the player closes.
TEST_F(PlayerWindowTest, EncodedVideoFramesEqualFfmpegAndTheReaderEndsWithThePlayer) {
    const kit::Recording rec = kit::MakeRecording(Temp(), "h264", 12);
    const auto want = kit::FfmpegFrameMd5(rec.raw);
    ASSERT_EQ(want.size(), 12u);
    Tmjpegplayer player(ReaderStation(kit::ReaderProgram()), prompter_);
    player.SetZoomMode(vdl::ui::kZoomActual);
    std::vector<std::string> got;
    std::string end_text;
    WhileOpen(player, [&] {
        auto& c = player.Controller();
        got.push_back(kit::Md5OfBgr(player.Displayed()));
        c.nextbtnClick();
        EXPECT_EQ(kit::Md5OfBgr(player.Displayed()), want[1]);
        c.prevbtnClick();
        EXPECT_EQ(kit::Md5OfBgr(player.Displayed()), want[0]);
        EXPECT_EQ(c.CurrentTime(), rec.stamps[0]);
        c.playbtnClick();
        for (int ticks = 0; c.Playing() && ticks < 40; ++ticks) {
            c.slidetimerTimer();
            if (c.Playing()) got.push_back(kit::Md5OfBgr(player.Displayed()));
        }
        end_text = player.findChild<QLabel*>("ftlabel")->text().toStdString();
    });
    player.PlayFile(rec.fmpg.string());
    EXPECT_EQ(got, want);
    EXPECT_EQ(end_text, vdl::rec::kEndOfFileText);
    EXPECT_TRUE(prompter_.Texts("message").empty());
    EXPECT_FALSE(player.Controller().HasReader());
    EXPECT_TRUE(NoChildLeft());
    EXPECT_TRUE(PoolWhole(kit::TestPorts()));
}

// A reader program that stops answering: playback stops with one message and the player still
// closes, leaving no reader program and no port taken.
TEST_F(PlayerWindowTest, ASilentReaderProgramStillLetsThePlayerClose) {
    const fs::path file = Temp() / "2012030509.fmpg";
    std::ofstream(file) << "x";
    setenv("FAKE_READER_MODE", "mute", 1);
    Tmjpegplayer player(ReaderStation(kit::FakeReader(), 400), prompter_);
    WhileOpen(player, [&] {
        auto& c = player.Controller();
        c.playbtnClick();
        c.slidetimerTimer();
        c.slidetimerTimer();
        EXPECT_FALSE(c.Playing());
    });
    player.PlayFile(file.string(), false, false, 0);
    unsetenv("FAKE_READER_MODE");
    EXPECT_EQ(prompter_.Texts("message").size(), 1u);
    EXPECT_TRUE(NoChildLeft());
    EXPECT_TRUE(PoolWhole(kit::TestPorts()));
}

// Zoom modes: the size shown, its place and the bevels around it (a pixel narrower than the
// live view's), which appear only with 11 pixels free on the left and on the top.
TEST_F(PlayerWindowTest, ZoomModesSizeAndFrameThePicture) {
    struct Case {
        QSize picture;
        int mode;
    };
    const Case cases[] = {{{100, 80}, vdl::ui::kZoomFit},    {{100, 80}, vdl::ui::kZoomStretch},
                          {{100, 80}, vdl::ui::kZoomActual}, {{1200, 900}, vdl::ui::kZoomFit},
                          {{1200, 900}, vdl::ui::kZoomActual}};
    for (const auto& c : cases) {
        const fs::path clip = Temp() / "z.mjpg";
        pk::WriteClip(clip, kHour, 2, {}, c.picture);
        Tmjpegplayer player(FileStation(), prompter_);
        player.resize(700, 600);
        WhileOpen(player, [&] {
            QCoreApplication::processEvents();
            player.SetZoomMode(c.mode);
            const QSize box = player.Box().BoxSize();
            const auto target = vdl::ui::ZoomTargetSize(c.picture, c.mode, box);
            ASSERT_TRUE(target);
            if (c.mode == vdl::ui::kZoomFit && c.picture.width() < box.width() - 8 &&
                c.picture.height() < box.height() - 8) {
                EXPECT_EQ(*target, c.picture);  // a small picture keeps its size
            }
            if (c.mode == vdl::ui::kZoomStretch) {
                EXPECT_GT(target->width(), c.picture.width());  // and is enlarged to the box
            }
            const QRect shown = player.Box().ImageGeometry();
            EXPECT_EQ(shown.size(), *target);
            EXPECT_EQ(player.Displayed().size(), *target);
            EXPECT_EQ(shown.topLeft(), vdl::ui::CentredOrigin(box, *target));
            const bool room = shown.left() >= 11 && shown.top() >= 11;
            EXPECT_EQ(player.Box().BevelsVisible(), room);
            if (room) {
                EXPECT_EQ(player.Box().Bevel8Geometry(),
                          QRect(shown.left() - 4, shown.top() - 4, shown.width() + 7,
                                shown.height() + 7));
                EXPECT_EQ(player.Box().Bevel9Geometry(),
                          QRect(shown.left() - 10, shown.top() - 10, shown.width() + 19,
                                shown.height() + 19));
            }
        });
        player.PlayFile(clip.string());
    }
}

// File mode: "<" and ">" are off, printing and AVI conversion wait for their hooks, the frame
// on show is saved as displayed.
TEST_F(PlayerWindowTest, FileModeCommandsAndSavingTheFrame) {
    const fs::path clip = Temp() / "2026030510.mjpg";
    pk::WriteClip(clip, kHour, 3, {}, {100, 80});
    Tmjpegplayer player(FileStation(), prompter_);
    EXPECT_EQ(player.windowTitle().toStdString(), "MJPEG Soitin");
    player.Savecurrentframe1Click();
    EXPECT_EQ(prompter_.Texts("message"), std::vector<std::string>{"Ei mitään tallennettavaa"});
    prompter_.ChoosePathNext((Temp() / "ruutu").string());
    int printed = 0;
    WhileOpen(player, [&] {
        EXPECT_FALSE(player.findChild<QToolButton*>("SpeedButton1")->isEnabled());
        EXPECT_FALSE(player.findChild<QToolButton*>("SpeedButton2")->isEnabled());
        EXPECT_FALSE(player.findChild<QAction*>("PrintCurrentFrame1")->isEnabled());
        EXPECT_FALSE(player.findChild<QAction*>("ConvertMJPEGtoAVI1")->isEnabled());
        EXPECT_FALSE(player.findChild<QAction*>("Captions1")->isEnabled());
        player.findChild<QAction*>("Savecurrentframe1")->trigger();
        player.PrintPicture = [&printed, &player](const std::vector<std::uint8_t>& jpeg, int) {
            ++printed;
            EXPECT_EQ(vdl::platform::DecodeJpeg(jpeg).size(), player.Displayed().size());
        };
        player.PrintCurrentFrame1Click();
    });
    player.PlayFile(clip.string());
    ASSERT_TRUE(fs::exists(Temp() / "ruutu.jpg"));
    const auto saved = pk::rk::ReadFile(Temp() / "ruutu.jpg");
    const QImage image = vdl::platform::DecodeJpeg(
        std::vector<std::uint8_t>(saved.begin(), saved.end()));
    EXPECT_EQ(image.size(), QSize(100, 80));
    EXPECT_EQ(printed, 1);
    EXPECT_EQ(prompter_.LastFileChoice().default_name, "ruutu.jpg");
}

// The conversion serves the window's events after every frame. Asked for again from inside its
// progress step, a second one is refused, the controls that move the reader are disabled and
// stepping does nothing; the first AVI holds every frame it holds when it runs alone.
TEST_F(PlayerWindowTest, ASecondConversionWhileOneRunsIsRefusedAndTheFirstKeepsEveryFrame) {
    const fs::path clip = Temp() / "2026030510.mjpg";
    constexpr int kFrames = 300;
    pk::WriteClip(clip, kHour, kFrames);
    vdl::ui::Tsupamain window(WindowOptions(), prompter_);
    ASSERT_TRUE(window.InitSystem());
    Tmjpegplayer& player = window.Player();
    auto* convert = player.findChild<QAction*>("ConvertMJPEGtoAVI1");
    ASSERT_NE(convert, nullptr);
    const auto run = [&](const fs::path& avi, const std::function<void()>& inside) {
        return Convert(player, clip, avi, inside).frames;
    };

    const int alone = run(Temp() / "alone.avi", [] {});
    // From 1 % of the file on, the frame read for the size excepted.
    EXPECT_GE(alone, kFrames - 5);
    EXPECT_LT(alone, kFrames);

    int percent_inside = -1, percent_after_step = -2;
    const int first = run(Temp() / "first.avi", [&] {
        EXPECT_FALSE(convert->isEnabled());
        EXPECT_FALSE(player.findChild<QAction*>("ExtractIndividualJPEGs1")->isEnabled());
        for (const char* name : {"nextbtn", "prevbtn", "playbtn", "SpeedButton2", "flipbtn"})
            EXPECT_FALSE(player.findChild<QToolButton*>(name)->isEnabled()) << name;
        EXPECT_FALSE(player.findChild<QSlider*>("pslider")->isEnabled());
        // A second conversion to another file, asked for as the keyboard would reach it.
        prompter_.ChoosePathNext((Temp() / "second.avi").string());
        prompter_.ChooseIndexNext(1);
        player.Run([&] { player.ConvertMJPEGtoAVI1Click(); });
        percent_inside = player.Controller().Percent();
        player.Controller().nextbtnClick();
        player.Controller().psliderTrackEnd(90);
        player.Controller().playbtnClick();
        percent_after_step = player.Controller().Percent();
        EXPECT_FALSE(player.Controller().Playing());
    });
    EXPECT_EQ(first, alone);
    EXPECT_EQ(percent_after_step, percent_inside);
    EXPECT_FALSE(fs::exists(Temp() / "second.avi"));
    EXPECT_EQ(prompter_.Texts("message"), std::vector<std::string>{vdl::rec::kPlayerBusy});
    EXPECT_TRUE(convert->isEnabled());
    EXPECT_TRUE(player.findChild<QToolButton*>("nextbtn")->isEnabled());
}

// Keys in the player while it converts: Return, Enter, Space and Escape leave the conversion
// running to the end of its period and the player open; only "Peru" ends it early.
TEST_F(PlayerWindowTest, KeysInThePlayerDoNotEndAConversionOnlyPeruDoes) {
    const fs::path clip = Temp() / "2026030510.mjpg";
    pk::WriteClip(clip, kHour, 300);
    vdl::ui::Tsupamain window(WindowOptions(), prompter_);
    ASSERT_TRUE(window.InitSystem());
    Tmjpegplayer& player = window.Player();
    const int alone = Convert(player, clip, Temp() / "alone.avi", [] {}).frames;
    ASSERT_GT(alone, 100);

    struct Case {
        const char* what;
        std::vector<Qt::Key> keys;
        bool peru;
    };
    const Case cases[] = {
        {"Return", {Qt::Key_Return}, false},
        {"Enter", {Qt::Key_Enter}, false},
        {"Space", {Qt::Key_Space}, false},
        {"Escape", {Qt::Key_Escape}, false},
        {"all of them twice", {Qt::Key_Return, Qt::Key_Space, Qt::Key_Escape, Qt::Key_Return,
                               Qt::Key_Space, Qt::Key_Escape}, false},
        {"Peru", {}, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto converted =
            Convert(player, clip, Temp() / ("keys" + std::to_string(++n) + ".avi"), [&] {
                // Where the keyboard is in the player: its focused control, else the window.
                QWidget* at = player.focusWidget() ? player.focusWidget() : &player;
                for (Qt::Key key : c.keys) QTest::keyClick(at, key);
                if (c.peru) player.Progress().findChild<QPushButton*>("Button1")->click();
            });
        if (c.peru) {
            EXPECT_GE(converted.frames, 1);
            EXPECT_LT(converted.frames, alone / 2);
        } else {
            EXPECT_EQ(converted.frames, alone);
        }
        EXPECT_TRUE(converted.open_after);
    }
}

// Camera mode waits in a loop of its own: the window is not modal, a second call returns at
// once, and the end of the mode hides the window and frees the reader.
TEST_F(PlayerWindowTest, CameraModeRunsItsOwnLoopAndKeepsASecondCallOut) {
    const fs::path clip = Temp() / "2026030510.mjpg";
    const auto frames = pk::WriteClip(clip, kHour, 4);
    Tmjpegplayer player(FileStation(), prompter_);
    bool second_returned = false;
    QTimer::singleShot(0, &player, [&] {
        EXPECT_TRUE(player.isVisible());
        EXPECT_FALSE(player.isModal());
        EXPECT_TRUE(player.Controller().CameraMode());
        // Nothing is shown yet without autoplay and start time.
        EXPECT_TRUE(player.Displayed().isNull());
        player.PlayCameraFile(clip.string(), false, 1, 1, false, 0);
        second_returned = true;
        player.Controller().nextbtnClick();
        EXPECT_EQ(player.Controller().CurrentTime(), frames[0].time);
        player.close();
    });
    player.PlayCameraFile(clip.string(), false, 1, 1, false, 0);
    EXPECT_TRUE(second_returned);
    EXPECT_FALSE(player.isVisible());
    EXPECT_FALSE(player.Controller().CameraMode());
    EXPECT_FALSE(player.Controller().HasReader());
}

// "Esitä tallenne..." in "&Tallenteet" asks the operator's password, then for the file, and
// starts playing it in the player.
TEST_F(PlayerWindowTest, TheRecordingsMenuPlaysAChosenFileBehindTheOperatorGate) {
    const fs::path clip = Temp() / "2026030510.mjpg";
    const auto frames = pk::WriteClip(clip, kHour, 30);
    vdl::ui::Tsupamain window(WindowOptions(), prompter_);
    ASSERT_TRUE(window.InitSystem());
    UsePasswords(window.station().Context(), false);
    auto* menu = window.menuBar()->findChild<QMenu*>("Recordings1");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title().toStdString(), "&Tallenteet");
    auto* action = window.findChild<QAction*>("PlayMJPEG1");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text().toStdString(), "Esitä tallenne...");

    prompter_.TypeNext("ahven");
    action->trigger();
    EXPECT_EQ(prompter_.Count("open"), 0);

    prompter_.TypeNext("kala");
    prompter_.ChoosePathNext(clip.string());
    bool shown = false;
    bool playing = false;
    // Watched while the player is open (its reader may still be starting at first): the chosen
    // recording plays at once, so it is playing or has gone on past its first frame, where a
    // stopped player would wait.
    QTimer watch;
    int ticks = 0;
    QObject::connect(&watch, &QTimer::timeout, &window, [&] {
        auto* player = qobject_cast<Tmjpegplayer*>(QApplication::activeModalWidget());
        if (!player) return;
        shown = shown || !player->Displayed().isNull();
        playing = playing || player->Controller().Playing() ||
                  player->Controller().CurrentTime() > frames[0].time;
        if ((shown && playing) || ++ticks > 250) {
            watch.stop();
            player->findChild<QAction*>("Exit1")->trigger();
        }
    });
    watch.start(20);
    action->trigger();
    watch.stop();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(playing);
    EXPECT_EQ(window.Player().Controller().PlayedFile(), clip.string());
    EXPECT_TRUE(prompter_.ScriptUsedUp());
}

}  // namespace

namespace {

// Slaves from the player's menu on a whole station: cameras by the main window's current
// camera, windows 50 pixels apart, frames in step, and every slave gone when the player closes.
TEST_F(PlayerWindowTest, SlavesJoinFromTheMenuAndLeaveWithThePlayer) {
    for (const char* name : {"Piha", "Portti", "Halli"}) {
        ASSERT_TRUE(vdl::engine::WebcamsDef::InFolder(Home())
                        .Append(vdl::engine::twebcamsettings::DefaultSettings(name))
                        .has_value());
    }
    vdl::ui::Tsupamain window(WindowOptions(), prompter_);
    ASSERT_TRUE(window.InitSystem());
    auto& station = window.station();
    EXPECT_NE(std::find(station.Trace().begin(), station.Trace().end(), "reader-mailbox"),
              station.Trace().end());
    EXPECT_EQ(station.Channels().request, (std::array<int, 4>{1, 3, 5, 7}));
    EXPECT_EQ(station.Channels().reply, (std::array<int, 4>{2, 4, 6, 8}));
    station.Timer3Timer();  // stage two loads the cameras
    auto* manager = station.WebcamManager();
    ASSERT_EQ(manager->Count(), 3);
    std::vector<fs::path> files;
    for (int camera = 1; camera <= 3; ++camera) {
        const fs::path folder = manager->CameraByIndex(camera)->RecordFolder();
        fs::create_directories(folder);
        files.push_back(folder / "2026030510.mjpg");
        // Each camera's frames a third of a second apart from the others'.
        std::string bytes;
        for (int s = 0; s < 3600; s += 3) {
            const int at = s + camera - 1;
            bytes += pk::rk::MjpgRecord(
                pk::rk::AsString(pk::ColourJpeg(at, {32, 24})),
                vdl::rec::TimestampText(pk::rk::Stamp(2026, 3, 5, 10, at / 60, at % 60)));
        }
        pk::rk::WriteFile(files.back(), bytes);
    }

    Tmjpegplayer& player = window.Player();
    ASSERT_NE(player.Slaves(), nullptr);
    std::vector<QPoint> offsets;
    std::vector<std::string> labels;
    int slave_frames = 0;
    WhileOpen(player, [&] {
        auto& c = player.Controller();
        c.psliderTrackEnd(50);
        auto* add = player.findChild<QAction*>("AddSelectedCamera1");
        station.Context().CurrentCamera = 2;
        add->trigger();
        add->trigger();
        station.Context().CurrentCamera = 3;
        add->trigger();
        for (int place = 1; place <= 2; ++place) {
            ASSERT_NE(player.Drone(place), nullptr);
            offsets.push_back(player.Drone(place)->pos() - player.pos());
            labels.push_back(player.Drone(place)->Label2Text().toStdString());
        }
        EXPECT_EQ(player.Drone(1)->windowTitle().toStdString(), "Portti");
        // The ticks are driven here: the slowest speed keeps the window's own tick away.
        player.findChild<QSlider*>("MMSlider1")->setValue(1);
        c.playbtnClick();
        const QImage before = player.Drone(1)->Box().Displayed();
        for (int tick = 0; tick < 9; ++tick) c.slidetimerTimer();
        // Nine ticks: three frames of each of the three players.
        if (player.Drone(1)->Box().Displayed() != before) ++slave_frames;
        // Player, slave 1 and slave 2 take turns: each waits with the frame after the last one
        // it showed, a second apart.
        EXPECT_NEAR(c.NextTime() - player.Slaves()->NextTime(1), 2.0 / 86400, 1e-6);
        EXPECT_NEAR(c.NextTime() - player.Slaves()->NextTime(2), 1.0 / 86400, 1e-6);
        EXPECT_NEAR(c.NextTime() - c.CurrentTime(), 3.0 / 86400, 1e-6);
    });
    player.PlayFile(files[0].string());
    EXPECT_EQ(prompter_.Texts("message"), std::vector<std::string>{"Kamera on jo avattu"});
    EXPECT_EQ(offsets, (std::vector<QPoint>{{50, 50}, {100, 100}}));
    for (const auto& l : labels) EXPECT_EQ(l.rfind("Ruudun aika", 0), 0u) << l;
    EXPECT_EQ(slave_frames, 1);
    EXPECT_EQ(player.Slaves()->Count(), 0);
    EXPECT_EQ(player.Drone(1), nullptr);
    EXPECT_EQ(player.Drone(2), nullptr);
}

}  // namespace
