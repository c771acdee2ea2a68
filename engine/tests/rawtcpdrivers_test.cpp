// The raw TCP drivers on a real camera object and acquisition thread, against the fake raw
// cameras of the test kit: the exact bytes the station sends, pictures in pieces, a camera
// closing or resetting mid-way, wrong greetings and codes, floods and silence.
#include "engine/rawtcp/rawtcpdrivers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <string>

#include "engine/rawtcp/rawmessages.h"
#include "engine/tests/streamthreadkit.h"
#include "testing/fakecamera.h"
#include "testing/fakerawcameras.h"
#include "testing/fakeserver.h"

namespace vdl::engine {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using testkit::ToBytes;
using vdl::testing::FakeConnection;
using vdl::testing::FakeServer;
using vdl::testing::RawCameraOptions;
using vdl::testing::TestJpeg;

// The most a loopback connection can hold in flight: the largest receive and send buffers the
// kernel allows (the third number of tcp_rmem and tcp_wmem), with a floor for machines where
// they cannot be read.
std::size_t LoopbackBufferBytes() {
    std::size_t total = 0;
    for (const char* file : {"/proc/sys/net/ipv4/tcp_rmem", "/proc/sys/net/ipv4/tcp_wmem"}) {
        std::ifstream in(file);
        std::size_t low = 0, initial = 0, max = 0;
        if (in >> low >> initial >> max) total += max;
    }
    return std::max<std::size_t>(total, 36u << 20);
}

class RawTcpDriversTest : public testkit::StreamThreadTest {
  protected:
    // A camera of `type` at the fake server; the port written in the address is not used.
    twebcam& StartRaw(int type, const FakeServer& server, const std::string& user = "admin",
                      const std::string& password = "salasana") {
        return StartCamera([&](twebcamsettings& r) {
            r.SetAddress("127.0.0.1:1");
            r.SetVideoPort(server.Port());
            r.SetConnectionType(type);
            r.SetLoginUser(user);
            r.SetLoginPassword(password);
            r.SetSize(3);
            r.SetQuality(3);
        });
    }
    bool WaitFrames(std::size_t n) {
        return WaitUntil([&] { return host.frames.size() >= n; });
    }
    static bool HasStatus(const std::vector<int>& statuses, int code) {
        return std::find(statuses.begin(), statuses.end(), code) != statuses.end();
    }
};

std::vector<std::string> ThreePictures() {
    return {TestJpeg(1), TestJpeg(2), TestJpeg(3)};
}

TEST(RawTcpAddress, HostIsTheAddressUpToItsFirstColon) {
    EXPECT_EQ(rawtcp::RemoteHostOf("kamera.example:8080"), "kamera.example");
    EXPECT_EQ(rawtcp::RemoteHostOf("10.0.0.5"), "10.0.0.5");
    EXPECT_EQ(rawtcp::RemoteHostOf(":1"), "");
}

// Each protocol, its pictures whole and cut in small pieces: the exact bytes the station
// sends, and every picture reaches the host and the recording unchanged.
TEST_F(RawTcpDriversTest, EachProtocolSendsItsBytesAndDeliversPictures) {
    struct Case {
        const char* name;
        int type;
        std::size_t piece;
    };
    const Case cases[] = {
        {"type 2 whole", 2, 0}, {"type 2 in 7-byte pieces", 2, 7},
        {"type 4 whole", 4, 0}, {"type 4 in 5-byte pieces", 4, 5},
        {"type 8 whole", 8, 0}, {"type 8 in 3-byte pieces", 8, 3},
    };
    const auto pictures = ThreePictures();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawCameraOptions o{pictures, c.piece, true};
        FakeServer server(c.type == 2   ? vdl::testing::ImgHdrCameraScript(o)
                          : c.type == 4 ? vdl::testing::CtrlCameraScript(o)
                                        : vdl::testing::LengthCameraScript(o));
        host.frames.clear();
        StartRaw(c.type, server, "kayttaja1234", "salasana");
        ASSERT_TRUE(WaitFrames(3));
        for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(host.frames[i], ToBytes(pictures[i]));
        std::string expected;
        if (c.type == 2) {
            expected = rawtcp::ImgHdrLogin("kayttaja1234", "salasana") + "0110" + "0110" + "0110";
            // The request after the last picture, which the camera never answers.
            expected += "0110";
        } else if (c.type == 4) {
            expected = rawtcp::CtrlLogin("kayttaja1234", "salasana") + "CTRL\x10\x01\x02\xFF"s +
                       "CTRL\x11\x01\x04\xFF"s + "CTRL1\x01V\xFF"s + "CTRL\x14\x01\x01\xFF"s;
        } else {
            expected = "0110\n0110\n0110\n0110\n";
        }
        ASSERT_TRUE(WaitUntil([&] { return server.Received(0).size() >= expected.size(); }));
        camera->Stop();
        EXPECT_EQ(server.Received(0), expected);
        EXPECT_EQ(server.ConnectionCount(), 1u);
        camera.reset();
    }
}

// A camera that closes in the middle of a picture: nothing half is shown, and the station
// connects again after its pause (type 8 gives the connection up at once; types 2 and 4
// after the watchdog, as the close is only seen by type 8).
TEST_F(RawTcpDriversTest, CloseMidPictureShowsNothingAndReconnects) {
    const std::string jpeg = TestJpeg(4);
    for (int type : {2, 4, 8}) {
        SCOPED_TRACE(type);
        FakeServer server([type, jpeg](FakeConnection& c) {
            if (type == 2) {
                c.Send("0121");
                c.ReadExactly(48);
                c.Pause(20ms);
                c.Send("0301");
                c.ReadExactly(4);
                c.Send(vdl::testing::ImgHdrPicture(jpeg).substr(0, 100));
            } else if (type == 4) {
                c.ReadExactly(27);
                c.Send(vdl::testing::CtrlStart() + vdl::testing::FrmePicture(jpeg).substr(0, 100));
            } else {
                c.ReadExactly(5);
                c.Send(vdl::testing::LengthReply(jpeg).substr(0, 100));
            }
            c.Close();
        });
        host.frames.clear();
        StartRaw(type, server);
        ASSERT_TRUE(WaitUntil([&] { return server.ConnectionCount() >= 2; }));
        camera->Stop();
        EXPECT_TRUE(host.frames.empty());
        camera.reset();
    }
}

// A reset during the login and a wrong greeting: no login goes to a camera that greeted
// wrongly, and the station tries again after the watchdog and its pause.
TEST_F(RawTcpDriversTest, ResetDuringLoginAndWrongGreeting) {
    FakeServer reset([](FakeConnection& c) {
        c.Send("0121");
        c.ReadExactly(48);
        c.Reset();
    });
    StartRaw(2, reset);
    ASSERT_TRUE(WaitUntil([&] { return reset.ConnectionCount() >= 2; }));
    camera->Stop();
    EXPECT_EQ(reset.Received(0), rawtcp::ImgHdrLogin("admin", "salasana"));
    camera.reset();

    FakeServer wrong([](FakeConnection& c) {
        c.Send("0122");
        c.WaitForPeerClose();
    });
    StartRaw(2, wrong);
    ASSERT_TRUE(WaitUntil([&] { return wrong.ConnectionCount() >= 2; }));
    camera->Stop();
    EXPECT_EQ(wrong.Received(0), "");
}

TEST_F(RawTcpDriversTest, UnknownControlCodeEndsTheConnection) {
    FakeServer server([](FakeConnection& c) {
        c.ReadExactly(27);
        c.Send(vdl::testing::CtrlMessage('Q', "\x01"));
        c.WaitForPeerClose();
    });
    StartRaw(4, server);
    ASSERT_TRUE(server.WaitForFinishedScripts(1));
    // Closed by the station, not by the watchdog: the camera was never marked lost.
    ServeFor(50ms);
    EXPECT_FALSE(HasStatus(host.statuses, kStatusConnectionLost));
}

// More than 900,000 bytes without a picture start: the station closes the connection.
TEST_F(RawTcpDriversTest, FloodWithoutPictureStartIsCut) {
    // A station that read on would take the whole flood; one that cuts makes the sends fail.
    // The flood is several times what the loopback socket buffers may absorb.
    const std::size_t blocks = std::max<std::size_t>(128, 4 * LoopbackBufferBytes() >> 20);
    std::atomic<bool> sent_all{true};
    FakeServer server([&sent_all, blocks](FakeConnection& c) {
        if (c.Index() > 0) return;
        c.ReadExactly(27);
        c.Send(vdl::testing::CtrlStart());
        const std::string block(1024 * 1024, 'z');
        for (std::size_t i = 0; i < blocks; ++i) {
            if (!c.Send(block)) {
                sent_all = false;
                break;
            }
        }
    });
    StartRaw(4, server);
    ASSERT_TRUE(server.WaitForFinishedScripts(1, 15000ms));
    EXPECT_FALSE(sent_all.load());
    EXPECT_TRUE(host.frames.empty());
}

// A header announcing 4 GB: nothing of that size is set aside; the picture, far shorter than
// announced, is dropped, and the next one with an honest header is shown.
TEST_F(RawTcpDriversTest, HugeFrameLengthIsHarmless) {
    const std::string a = TestJpeg(5), b = TestJpeg(6);
    FakeServer server([&](FakeConnection& c) {
        c.ReadExactly(27);
        c.Send(vdl::testing::CtrlStart() + vdl::testing::FrmeHeader(0xFFFFFFF0u) + a +
               vdl::testing::FrmePicture(b) + vdl::testing::FrmeHeader(10) + "\xFF\xD8\xFF"s);
        c.WaitForPeerClose(20000ms);
    });
    StartRaw(4, server);
    ASSERT_TRUE(WaitFrames(1));
    camera->Stop();
    ASSERT_EQ(host.frames.size(), 1u);
    EXPECT_EQ(host.frames[0], ToBytes(b));
}

// A camera that accepts the connection and says nothing: the watchdog gives it up and marks
// the camera as having no connection, and the station connects again.
TEST_F(RawTcpDriversTest, SilentCameraEndsThroughTheWatchdog) {
    for (int type : {2, 8}) {
        SCOPED_TRACE(type);
        FakeServer server([](FakeConnection& c) { c.WaitForPeerClose(20000ms); });
        host.statuses.clear();
        StartRaw(type, server);
        ASSERT_TRUE(WaitUntil([&] { return server.ConnectionCount() >= 2; }));
        EXPECT_TRUE(HasStatus(host.statuses, kStatusConnectionLost));
        EXPECT_TRUE(camera->ConnectionLost.load());
        camera->Stop();
        camera.reset();
    }
}

}  // namespace
}  // namespace vdl::engine
