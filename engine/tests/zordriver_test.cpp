// The Zor driver against the tests' Zor library: what it passes (a golden call trail), stream
// and snapshot mode at the pacing boundary, the not-ready answers, a stop in every phase of a
// session (each logged-on session is closed exactly once and every picture given back), the
// pan-tilt moves through the camera's session, and an absent or incomplete library.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QImage>

#include "engine/http/pushframecutter.h"
#include "engine/maker/zordriver.h"
#include "engine/settings/tmaincontext.h"
#include "engine/tests/fakezorlibrary.h"
#include "engine/tests/makerhostkit.h"
#include "platform/error.h"
#include "platform/jpeg.h"

namespace vdl::engine::testkit {
namespace {

using maker::RunZorStream;

std::vector<std::uint8_t> SmallJpeg() {
    QImage image(16, 8, QImage::Format_BGR888);
    image.fill(Qt::green);
    return vdl::platform::EncodeJpeg(image, 80);
}

// The hook the library calls after every call: runs the test's function.
struct Hook {
    std::function<void(const std::string&)> fn;
    static void Call(const char* function, void* context) {
        auto& fn = static_cast<Hook*>(context)->fn;
        if (fn) fn(function);
    }
};

class ZorDriverTest : public MakerHostTest {
  protected:
    void SetUp() override {
        MakerHostTest::SetUp();
        host->settings.SetConnectionType(3);
        host->settings.SetAddress("10.0.0.7:99");
        host->settings.SetVideoPort(0x12345);  // the library takes the low 16 bits
        host->settings.SetLoginUser("valvoja");
        host->settings.SetLoginPassword("salainen");
        host->settings.SetFramePause(0);
        jpeg = SmallJpeg();
        zor.Picture(jpeg);
        zor.SetHook(&Hook::Call, &hook);
    }
    void TearDown() override {
        zor.SetHook(nullptr, nullptr);
        MakerHostTest::TearDown();
    }
    // A fresh library script and host state for the next case of a table.
    void Fresh(std::uint32_t count = 0xffffffffu) {
        zor.Reset();
        zor.Picture(jpeg, count);
        zor.SetHook(&Hook::Call, &hook);
        hook.fn = {};
        host->terminated = false;
        host->frames.clear();
        host->paced = 0;
        host->waited = {};
    }
    // Stops the host at the nth call (1-based) of function.
    void StopAt(const std::string& function, int nth) {
        hook.fn = [this, function, nth, seen = 0](const std::string& f) mutable {
            if (f == function && ++seen == nth) host->terminated = true;
        };
    }
    // Runs the driver; the failure text, or "" when it returned.
    std::string Run() {
        try {
            RunZorStream(*host);
        } catch (const std::exception& e) {
            return e.what();
        }
        return {};
    }
    // Every logged-on session was stopped and logged off once, every picture given back.
    void ExpectAllGivenBack() {
        EXPECT_EQ(zor.OpenSessions(), 0);
        EXPECT_EQ(zor.OutstandingBuffers(), 0);
        EXPECT_EQ(zor.Count("CamStop"), zor.Count("CamLogoff"));
        EXPECT_EQ(camera->ZorHandle(), 0u);
    }

    FakeZorLibrary zor;
    Hook hook;
    std::vector<std::uint8_t> jpeg;
};

TEST(ZorStartBlock, GoldenBytes) {
    const auto block = maker::MakeZorStartBlock(0x11223344u);
    const std::vector<std::uint8_t> want = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                            0, 0, 0, 0, 2, 0, 0, 0, 0x44, 0x33, 0x22, 0x11};
    EXPECT_EQ(std::vector<std::uint8_t>(block.begin(), block.end()), want);
}

TEST(ZorSizeCode, RecordSizeToLibraryCode) {
    const std::pair<int, int> cases[] = {{1, 0}, {2, 1}, {3, 2}, {0, -1}, {4, -1}, {-1, -1}};
    for (const auto& [size, code] : cases) EXPECT_EQ(maker::ZorSizeCode(size), code) << size;
}

TEST_F(ZorDriverTest, StreamModeCallTrailIsGolden) {
    host->settings.SetSize(2);
    camera->Host().Context().MainWindowHandle = 0x4a00007;
    StopAt("CamSnapshot", 2);
    EXPECT_EQ(Run(), "");
    const std::vector<std::string> want = {
        "CamLogon 10.0.0.7 9029 valvoja salainen 77594631 32768",
        "CamGetStreamDef 256",
        "CamSetStreamDef 256 size=1",
        "CamGetStreamDef 256",
        "CamStart 256 000000000000000000000000000000000200000044332211",
        "CamSnapshot 256 field=ok 0 1",
        "CamFreeBuffer",
        "CamSnapshot 256 field=ok 0 1",
        "CamFreeBuffer",
        "CamStop 256",
        "CamLogoff 256",
    };
    EXPECT_EQ(zor.Trail(), want);
    // The first picture went down the JPEG road as the library gave it, paced; the second
    // came after the stop and went nowhere.
    ASSERT_EQ(host->frames.size(), 1u);
    EXPECT_EQ(host->frames[0].first, "jpeg");
    EXPECT_EQ(host->frames[0].second, jpeg);
    EXPECT_EQ(host->paced, 2);
    ExpectAllGivenBack();
}

TEST_F(ZorDriverTest, PacingOfOneSecondStreamsAndLongerTakesSnapshots) {
    struct Case {
        int pacing_delay, frame_pause, global_pause;
        bool snapshots;
    };
    const Case cases[] = {
        {1000, 0, 0, false}, {1001, 0, 0, true}, {0, 600, 400, false}, {0, 600, 401, true},
    };
    for (const auto& c : cases) {
        Fresh();
        camera->Host().Context().PacingDelay = c.pacing_delay;
        camera->Host().Context().GlobalFramePause = c.global_pause;
        host->settings.SetFramePause(c.frame_pause);
        StopAt("CamSnapshot", 3);
        EXPECT_EQ(Run(), "");
        const int logons = zor.Count("CamLogon");
        EXPECT_EQ(logons, c.snapshots ? 3 : 1) << c.pacing_delay << " " << c.global_pause;
        // Either mode analyses the two pictures before the stop; only the stream paces (the
        // third picture was paced, then the stop came).
        EXPECT_EQ(host->frames.size(), 2u);
        EXPECT_EQ(host->paced, c.snapshots ? 0 : 3);
        ExpectAllGivenBack();
    }
    camera->Host().Context().PacingDelay = 0;
    camera->Host().Context().GlobalFramePause = 0;
}

TEST_F(ZorDriverTest, SnapshotModeWaitsThePacingBeyondASecondBetweenSessions) {
    host->settings.SetFramePause(1250);
    StopAt("CamSnapshot", 2);
    EXPECT_EQ(Run(), "");
    // Per session: 100 + 100 + 100 + 500 before the picture, 25 per try; then 250 ms.
    EXPECT_EQ(host->waited.count(), 2 * (800 + 25) + 250);
    EXPECT_EQ(zor.Count("CamSetStreamDef"), 2);
    ExpectAllGivenBack();
}

TEST_F(ZorDriverTest, NotReadyAnswers) {
    // Six not-ready answers and then a picture: the picture is delivered.
    zor.Script("CamSnapshot", 6, 6);
    StopAt("CamFreeBuffer", 1);
    EXPECT_EQ(Run(), "");
    EXPECT_EQ(zor.Count("CamSnapshot"), 7);
    ASSERT_EQ(host->frames.size(), 1u);
    ExpectAllGivenBack();

    // Seven: the seventh answer fails the connection, which is marked lost and closed once.
    Fresh();
    zor.Script("CamSnapshot", 6, 7);
    EXPECT_EQ(Run(), "Zor virhe6");
    EXPECT_EQ(zor.Count("CamSnapshot"), 7);
    EXPECT_TRUE(host->frames.empty());
    ASSERT_FALSE(host->connection_lost.empty());
    EXPECT_TRUE(host->connection_lost.back());
    EXPECT_EQ(zor.Count("CamStop"), 1);
    ExpectAllGivenBack();
}

TEST_F(ZorDriverTest, FailedCallsCloseTheSessionOnce) {
    struct Case {
        const char* function;
        std::uint8_t result;
        bool snapshots;
        const char* message;
        int stops;  // sessions that were open and had to be closed
    };
    const Case cases[] = {
        {"CamLogon", 5, false, "Zor virhe5", 0},
        {"CamStart", 3, false, "Zor virhe3", 1},
        {"CamStart", 3, true, "Zor virhe3", 1},
        {"CamGetStreamDef", 2, false, "Zor virhe2", 1},
        // Stream mode goes on with the library's size; snapshot mode fails.
        {"CamSetStreamDef", 4, true, "Zor virhe4", 1},
        {"CamSnapshot", 9, false, "Zor virhe9", 1},
        {"CamSnapshot", 9, true, "Zor virhe9", 1},
    };
    for (const auto& c : cases) {
        Fresh();
        host->settings.SetFramePause(c.snapshots ? 1500 : 0);
        zor.Script(c.function, c.result, 1);
        EXPECT_EQ(Run(), c.message) << c.function << " " << c.snapshots;
        EXPECT_EQ(zor.Count("CamStop"), c.stops) << c.function << " " << c.snapshots;
        ExpectAllGivenBack();
    }
}

TEST_F(ZorDriverTest, RefusedStreamDefinitionIsIgnoredInStreamMode) {
    zor.Script("CamSetStreamDef", 4, 1);
    StopAt("CamSnapshot", 1);
    EXPECT_EQ(Run(), "");
    EXPECT_EQ(zor.Count("CamStart"), 1);
    ExpectAllGivenBack();
}

TEST_F(ZorDriverTest, AStopInEveryPhaseClosesTheSessionExactlyOnce) {
    struct Case {
        const char* function;
        int nth;
        bool snapshots;
    };
    const Case cases[] = {
        {"CamLogon", 1, false},        {"CamGetStreamDef", 1, false},
        {"CamSetStreamDef", 1, false}, {"CamGetStreamDef", 2, false},
        {"CamStart", 1, false},        {"CamSnapshot", 1, false},
        {"CamSnapshot", 4, false},     {"CamLogon", 2, true},
        {"CamSetStreamDef", 1, true},  {"CamStart", 2, true},
        {"CamSnapshot", 2, true},      {"CamStop", 1, true},
    };
    for (const auto& c : cases) {
        Fresh();
        host->settings.SetFramePause(c.snapshots ? 1001 : 0);
        StopAt(c.function, c.nth);
        EXPECT_EQ(Run(), "") << c.function << c.nth;
        EXPECT_GE(zor.Count("CamLogon"), 1);
        EXPECT_EQ(zor.Count("CamLogoff"), zor.Count("CamLogon")) << c.function << c.nth;
        ExpectAllGivenBack();
    }
}

TEST_F(ZorDriverTest, PicturesWithoutBytesOrTooManyAreNoFrames) {
    const std::uint32_t counts[] = {0, static_cast<std::uint32_t>(http::kMaxFrameBytes) + 1};
    for (const std::uint32_t count : counts) {
        Fresh(count);
        StopAt("CamSnapshot", 2);
        EXPECT_EQ(Run(), "");
        EXPECT_TRUE(host->frames.empty()) << count;
        EXPECT_EQ(zor.Count("CamFreeBuffer"), 2) << count;
        ExpectAllGivenBack();
    }
}

TEST_F(ZorDriverTest, PanTiltMovesGoThroughTheOpenSessionOnly) {
    std::vector<bool> moved;
    hook.fn = [&](const std::string& f) {
        if (f != "CamSnapshot") return;
        EXPECT_NE(camera->ZorHandle(), 0u);
        moved.push_back(camera->ZorPtzMove("L"));
        moved.push_back(camera->ZorPtzMove("X"));  // no direction: nothing is called
        host->terminated = true;
    };
    EXPECT_EQ(Run(), "");
    EXPECT_EQ(moved, (std::vector<bool>{true, false}));
    EXPECT_EQ(zor.Count("CamPosition 256 4"), 1);
    EXPECT_EQ(zor.Count("CamPosition"), 1);
    // After the session: nothing is called.
    EXPECT_FALSE(camera->ZorPtzMove("L"));
    EXPECT_EQ(zor.Count("CamPosition"), 1);
    ExpectAllGivenBack();
}

TEST_F(ZorDriverTest, AbsentOrIncompleteLibraryFailsTheLogon) {
    const std::string missing = (Temp() / "no-such-libxrlknc.so").string();
    const std::pair<std::string, std::string> cases[] = {
        {missing, missing}, {"libm.so.6", "CamLogon missing"}};
    for (const auto& [file, expected] : cases) {
        setenv("VARDOLIN_ZOR_LIBRARY", file.c_str(), 1);
        host->errors.clear();
        const std::string failure = Run();
        EXPECT_NE(failure.find(expected), std::string::npos) << failure;
        ASSERT_EQ(host->errors.size(), 1u);
        EXPECT_NE(host->errors[0].find(file), std::string::npos) << host->errors[0];
    }
    setenv("VARDOLIN_ZOR_LIBRARY", VDL_FAKE_ZOR_LIBRARY, 1);
    EXPECT_EQ(zor.Count("CamLogon"), 0);
}

}  // namespace
}  // namespace vdl::engine::testkit
