// Click-to-centre paths, the joystick's round robin and the wheel's zoom guard.
#include <gtest/gtest.h>

#include "engine/ptz/joystickptz.h"
#include "engine/ptz/joysticktick.h"
#include "engine/ptz/ptzrequest.h"
#include "engine/ptz/ptzsender.h"
#include "engine/tests/ptzkit.h"
#include "testing/fakeclock.h"

namespace vdl::engine {
namespace {

using namespace std::chrono_literals;

TEST(ClickToCentrePath, FamiliesTable) {
    struct Case {
        int family, x, y, w, h;
        bool turn;
        std::string model;
        std::string path;
    } cases[] = {
        {1, 10, 20, 640, 480, false, "",
         "nphControlCamera?Direction=Direct&Mode=Refresh&Size=STD&Width=640&Height=480"
         "&NewPosition.x=10&NewPosition.y=20&PresetOperation=Move"},
        {2, 100, 50, 352, 240, false, "", "cgi-bin/camctrl.cgi?cam=1&x=100&y=50"},
        {2, 100, 50, 352, 240, true, "", "cgi-bin/camctrl.cgi?cam=1&x=252&y=190"},
        {2, 100, 50, 704, 480, false, "", "cgi-bin/camctrl.cgi?cam=1&x=50&y=25"},
        {3, 5, 6, 320, 240, false, "axis 2130", "axis-cgi/com/ptz.cgi?center=5%2C6&imagewidth=320&imageheight=240"},
        {3, 5, 6, 320, 240, false, "axis 231d+ fd", "axis-cgi/com/ptz.cgi?center=5%2C6&imagewidth=320&imageheight=240&zoom=9999"},
        {4, 320, 240, 640, 480, false, "", "cgi-bin/camctrl?pan=0&tilt=0"},
        {4, 0, 0, 640, 480, false, "", "cgi-bin/camctrl?pan=-5&tilt=-4"},
        {4, 639, 479, 640, 480, false, "", "cgi-bin/camctrl?pan=4&tilt=3"},
        {5, 0, 0, 198, 198, false, "", "-wvhttp-01-/OperateCameraOnScreen?pan=-99&tilt=99"},
        {5, 99, 99, 198, 198, false, "", "-wvhttp-01-/OperateCameraOnScreen?pan=0&tilt=0"},
        // Nothing for a control without size or a camera without click family.
        {2, 0, 0, 0, 240, false, "", ""},
        {4, 0, 0, 640, 0, false, "", ""},
        {0, 1, 1, 640, 480, false, "", ""},
        {99, 1, 1, 640, 480, false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.family) + " " + std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(ClickToCentrePath(c.family, c.x, c.y, c.w, c.h, c.turn, c.model), c.path);
    }
}

TEST(PtzKeyForms, SplitAndRequest) {
    EXPECT_EQ(SplitPtzKey("a@b@c"), (std::vector<std::string>{"a", "b@c"}));
    EXPECT_EQ(SplitPtzKey("POST%20x%20u=a@b"), (std::vector<std::string>{"POST%20x%20u=a@b"}));
    const PtzRequest post = BuildPtzRequest("cam:81", "POST%20cgi/ptz%20move=left%20fast");
    EXPECT_TRUE(post.post);
    EXPECT_EQ(post.url, "http://cam:81/cgi/ptz");
    EXPECT_EQ(post.body, "move=left%20fast");
    // The host part is cut to 134 characters, as every camera address.
    const PtzRequest longer = BuildPtzRequest(std::string(200, 'h'), "p");
    EXPECT_EQ(longer.url, "http://" + std::string(127, 'h') + "/p");
}

JoystickState Stick(int x, int y, bool b1 = false, bool b2 = false) {
    return JoystickState{true, x, y, b1, b2};
}

TEST(JoystickPtz, RoundRobinGivesEachHeldDirectionTwoTicks) {
    JoystickPtz j;
    std::vector<int> codes;
    for (int i = 0; i < 8; ++i) codes.push_back(j.NextCode(Stick(0, 0), true));
    EXPECT_EQ(codes, (std::vector<int>{3, 3, 5, 5, 3, 3, 5, 5}));
    // Right and down with zoom in held: zoom, zoom, right, right, down, down.
    JoystickPtz k;
    codes.clear();
    for (int i = 0; i < 6; ++i) codes.push_back(k.NextCode(Stick(65535, 65535, true), true));
    EXPECT_EQ(codes, (std::vector<int>{1, 1, 4, 4, 6, 6}));
}

TEST(JoystickPtz, DeadZoneAndZoomButtons) {
    struct Case {
        JoystickState s;
        bool zoom_enabled;
        int code;
    } cases[] = {
        {Stick(32767, 32767), true, 0},
        {Stick(30001, 34999), true, 0},
        {Stick(30000, 32767), true, 0},       // on the edge: neither side
        {Stick(29999, 32767), true, 3},
        {Stick(35001, 32767), true, 4},
        {Stick(32767, 29999), true, 5},
        {Stick(32767, 35001), true, 6},
        {Stick(32767, 32767, true), true, 1},
        {Stick(32767, 32767, true, true), true, 2},  // button 2 wins
        {Stick(32767, 32767, true), false, 0},       // zoom button disabled
    };
    for (const Case& c : cases) {
        JoystickPtz j;
        EXPECT_EQ(j.NextCode(c.s, c.zoom_enabled), c.code) << c.s.x << "," << c.s.y;
    }
}

class PtzPointerTest : public ::testing::Test {
  protected:
    PtzPointerTest() {
        context_.CurrentCamera = 1;
        tcameradefinition model;
        model.SetTypeName("Ptz Model");
        model.SetPtzZoomIn("zoom?d=in");
        model.SetPtzZoomOut("zoom?d=out");
        source_.models->Add(model);
    }
    void AddCamera(std::uint8_t family, bool turn = false) {
        auto s = std::make_shared<twebcamsettings>();
        s->SetAddress(cam_.Address());
        s->SetModelName("PTZ MODEL");
        s->SetTurn(turn);
        source_.cameras.push_back(PtzCamera{s, "", family});
    }
    bool Idle() { return ptztest::RunUntil([&] { return !sender_.Busy(); }); }

    ptztest::RecordingCamera cam_;
    tmaincontext context_;
    ptztest::ListSource source_;
    vdl::testing::FakeClock clock_;
    PtzSender sender_{context_, source_, clock_};
};

TEST_F(PtzPointerTest, ClickSendsTheFamilyPath) {
    AddCamera(2, true);
    EXPECT_FALSE(sender_.ClickToCentre(10, 10, 0, 240));
    ASSERT_TRUE(sender_.ClickToCentre(100, 50, 352, 240));
    ASSERT_TRUE(Idle());
    ASSERT_EQ(cam_.Seen().size(), 1u);
    EXPECT_EQ(cam_.Seen()[0].request.target, "/cgi-bin/camctrl.cgi?cam=1&x=252&y=190");
}

// Two notches 100 ms apart send one zoom; the guard counts 300 ms from the end of the last
// wheel command on the monotonic clock; a turn toward the user zooms out.
TEST_F(PtzPointerTest, WheelSendsOneZoomPerGuard) {
    AddCamera(0);
    ASSERT_TRUE(sender_.WheelZoom(120));
    clock_.Advance(100ms);
    EXPECT_FALSE(sender_.WheelZoom(120));
    ASSERT_TRUE(Idle());
    clock_.Advance(299ms);
    clock_.SetWall(vdl::platform::Clock::WallTime{});  // a wall clock set back changes nothing
    EXPECT_FALSE(sender_.WheelZoom(120));
    clock_.Advance(1ms);
    ASSERT_TRUE(sender_.WheelZoom(-120));
    ASSERT_TRUE(Idle());
    const auto seen = cam_.Seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].request.target, "/zoom?d=in");
    EXPECT_EQ(seen[1].request.target, "/zoom?d=out");
}

// The joystick held left and up reaches the camera as left, left, up, up; a tick while a key
// is still on its way sends nothing; the zoom buttons act only while zoom is enabled, and a
// stick that is not connected or a disabled pan button sends nothing.
TEST_F(PtzPointerTest, JoystickTicksReachTheCamera) {
    tcameradefinition model;
    model.SetTypeName("Ptz Model");
    model.SetPtzLeft("pan?d=left");
    model.SetPtzUp("tilt?d=up");
    model.SetPtzZoomIn("zoom?d=in");
    source_.models = std::make_shared<ModelTable>();
    source_.models->Add(model);
    AddCamera(0);
    JoystickPtz joystick;
    const JoystickState held{true, 0, 0, false, false};
    std::vector<std::string> sent;
    for (int i = 0; i < 4; ++i) {
        sent.push_back(JoystickTick(joystick, sender_, source_, context_, held, true, true));
        EXPECT_EQ(JoystickTick(joystick, sender_, source_, context_, held, true, true), "");
        ASSERT_TRUE(Idle());
    }
    EXPECT_EQ(sent, (std::vector<std::string>{"pan?d=left", "pan?d=left", "tilt?d=up", "tilt?d=up"}));
    const JoystickState zoom{true, 32767, 32767, true, false};
    EXPECT_EQ(JoystickTick(joystick, sender_, source_, context_, zoom, true, false), "");
    EXPECT_EQ(JoystickTick(joystick, sender_, source_, context_, zoom, true, true), "zoom?d=in");
    ASSERT_TRUE(Idle());
    EXPECT_EQ(JoystickTick(joystick, sender_, source_, context_, held, false, true), "");
    EXPECT_EQ(JoystickTick(joystick, sender_, source_, context_, JoystickState{}, true, true), "");
    const auto seen = cam_.Seen();
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[2].request.target, "/tilt?d=up");
    EXPECT_EQ(seen[4].request.target, "/zoom?d=in");
}

}  // namespace
}  // namespace vdl::engine
