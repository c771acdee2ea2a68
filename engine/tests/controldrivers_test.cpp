// The two control drivers against recording controls: the property order of every mode, the
// addresses and ports they are given, the Vivotek picture's head, and the ACTi picture made
// into a "BM" file (whole pictures only).
#include <cstdint>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "engine/camera/twebcamsettings.h"
#include "engine/maker/controldrivers.h"
#include "engine/maker/dibframe.h"

namespace vdl::engine::maker {
namespace {

std::string Text(const ControlValue& v) {
    if (const auto* i = std::get_if<std::int32_t>(&v)) return std::to_string(*i);
    return "'" + std::get<std::string>(v) + "'";
}

class RecordingVitamin : public VitaminControl {
  public:
    void SetProperty(std::string_view name, const ControlValue& value) override {
        trail.push_back(std::string(name) + "=" + Text(value));
    }
    void Connect() override {}
    void Disconnect() override {}
    void GetImage(std::int32_t, std::vector<std::uint8_t>&, std::int32_t&) override {}
    std::vector<std::string> trail;
};

class RecordingUnified : public UnifiedControl {
  public:
    void SetProperty(std::string_view name, const ControlValue& value) override {
        trail.push_back(std::string(name) + "=" + Text(value));
    }
    void Connect(std::int32_t) override {}
    void Play() override {}
    void Disconnect() override {}
    void EnableOnNewImageEvent(std::int32_t) override {}
    std::size_t GetCurrentImage(std::uint8_t* buffer, std::size_t size) override {
        const std::size_t n = std::min(size, picture.size());
        std::copy_n(picture.begin(), n, buffer);
        return n;
    }
    void EnableCurrentImageBuffer() override {}
    void DisableCurrentImageBuffer() override {}
    std::vector<std::string> trail;
    std::vector<std::uint8_t> picture;
};

twebcamsettings Record(const std::string& address) {
    auto s = twebcamsettings::DefaultSettings("Piha");
    s.SetAddress(address);
    s.SetLoginUser("valvoja");
    s.SetLoginPassword("p:w");
    s.SetChannel(3);
    s.SetStreamPath("live.sdp");
    return s;
}

// A 40-byte header of a 24-bit bottom-up picture and its rows.
std::vector<std::uint8_t> Dib(std::int32_t width, std::int32_t height, std::uint16_t bits = 24) {
    const std::size_t stride = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
    std::vector<std::uint8_t> dib(40 + stride * static_cast<std::size_t>(std::abs(height)), 0x5a);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) dib[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    put32(0, 40);
    put32(4, static_cast<std::uint32_t>(width));
    put32(8, static_cast<std::uint32_t>(height));
    dib[12] = 1;
    dib[13] = 0;
    dib[14] = static_cast<std::uint8_t>(bits);
    dib[15] = 0;
    put32(16, 0);
    return dib;
}

TEST(VitaminControlDriver, PropertiesInTheControlsOrderForEveryMode) {
    const std::vector<std::string> head = {
        "ConnectionProtocol=3", "MediaType=1", "PlayMute=0", "MicMute=1"};
    for (const auto& [type, mode] : std::vector<std::pair<int, int>>{
             {6, 1}, {7, 2}, {10, 3}, {18, 5}, {20, 6}}) {
        ASSERT_EQ(VitaminControlMode(type), mode);
        RecordingVitamin control;
        ConfigureVitaminControl(control, Record("cam.local:8081"), mode);
        std::vector<std::string> want = head;
        want.insert(want.end(), {"ServerModelType=" + std::to_string(mode), "CurrentControlCam=4",
                                 "DisplayErrorMsg=0", "RemoteIPAddr='cam.local'", "HttpPort=8081",
                                 "UserName='valvoja'", "Password='p:w'"});
        if (mode == 6) want.push_back("CurrentControlCam=3");
        want.insert(want.end(), {"NotifyVideoData=0", "ClickEventHandler=0",
                                 "NotifyImageFormat=2", "StreamPath='live.sdp'"});
        EXPECT_EQ(control.trail, want) << "type " << type;
    }
    EXPECT_EQ(VitaminControlMode(11), 0);
}

TEST(ControlAddress, HostAndHttpPort) {
    const struct {
        const char* address;
        const char* host;
        int port;
    } cases[] = {
        {"host:8081", "host", 8081}, {"host", "host", 80},      {"host:", "host", 80},
        {"host:80a", "host", 80},    {"host:x", "host", 80},    {"10.1.2.3:554", "10.1.2.3", 554},
        {"host:99999999999", "host", 80},
    };
    for (const auto& c : cases) {
        const auto a = ParseControlAddress(c.address);
        EXPECT_EQ(a.host, c.host) << c.address;
        EXPECT_EQ(a.port, c.port) << c.address;
    }
}

TEST(UnifiedControlDriver, PropertiesAndPortsFromZeros) {
    struct Case {
        std::uint16_t control;
        std::int32_t video;
        std::vector<std::string> ports;
    };
    const Case cases[] = {
        {0, 0, {"RegisterPort=6000", "StreamingPort=6002", "ControlPort=6001", "ASEControlPort=6001"}},
        {7001, 7002,
         {"RegisterPort=7000", "StreamingPort=7002", "ControlPort=7001", "ASEControlPort=7001"}},
    };
    for (const auto& c : cases) {
        auto s = Record("acti:81");
        s.SetControlPort(c.control);
        s.SetVideoPort(c.video);
        RecordingUnified control;
        ConfigureUnifiedControl(control, s);
        std::vector<std::string> want = {"ID=1", "MediaType=1", "MediaSource='acti'", "HttpPort=81"};
        want.insert(want.end(), c.ports.begin(), c.ports.end());
        want.insert(want.end(), {"AutoReconnect=1", "MediaUsername='valvoja'",
                                 "MediaPassword='p:w'", "StreamPath='live.sdp'"});
        EXPECT_EQ(control.trail, want) << c.control;
    }
}

TEST(ControlStreamUrl, SchemeInPathOrRtspToTheHost) {
    EXPECT_EQ(ControlStreamUrl("cam", "live.sdp", "", ""), "rtsp://cam/live.sdp");
    EXPECT_EQ(ControlStreamUrl("cam", "live.sdp", "a b", "p@s"), "rtsp://a%20b:p%40s@cam/live.sdp");
    EXPECT_EQ(ControlStreamUrl("cam", "rtsp://10.0.0.1:8554/x", "u", "p:"),
              "rtsp://u:p%3A@10.0.0.1:8554/x");
    EXPECT_EQ(ControlStreamUrl("cam", "http://127.0.0.1:8080/", "", ""), "http://127.0.0.1:8080/");
    EXPECT_EQ(ControlStreamUrl("cam", "", "u", "p"), "");
}

TEST(VitaminBitmap, BytesFromIndexOneHundred) {
    EXPECT_TRUE(VitaminBitmap(std::vector<std::uint8_t>(99, 1)).empty());
    EXPECT_TRUE(VitaminBitmap(std::vector<std::uint8_t>(100, 1)).empty());
    std::vector<std::uint8_t> data(100, 0);
    data.insert(data.end(), {'B', 'M', 7});
    EXPECT_EQ(VitaminBitmap(data), (std::vector<std::uint8_t>{'B', 'M', 7}));
}

TEST(UnifiedFrame, A640x480PictureBecomesABitmapFileOfItsSizePlusFourteen) {
    RecordingUnified control;
    control.picture = Dib(640, 480);
    ASSERT_EQ(control.picture.size(), 921640u);
    std::vector<std::uint8_t> buffer(kUnifiedBufferSize);
    std::mutex lock;
    const auto bm = FetchUnifiedFrame(control, buffer, lock);
    ASSERT_EQ(bm.size(), 921654u);
    const std::vector<std::uint8_t> head(bm.begin(), bm.begin() + 14);
    EXPECT_EQ(head, (std::vector<std::uint8_t>{'B', 'M', 0x36, 0x10, 0x0e, 0, 0, 0, 0, 0, 54, 0,
                                               0, 0}));
    EXPECT_TRUE(std::equal(control.picture.begin(), control.picture.end(), bm.begin() + 14));
}

TEST(UnifiedFrame, PicturesThatAreNotWholeAreDropped) {
    std::mutex lock;
    RecordingUnified control;
    std::vector<std::uint8_t> buffer(kUnifiedBufferSize);
    // Cut at a small buffer: the header promises rows the copy lacks.
    control.picture = Dib(640, 480);
    std::vector<std::uint8_t> small(100000);
    EXPECT_TRUE(FetchUnifiedFrame(control, small, lock).empty());
    const std::vector<std::vector<std::uint8_t>> bad = {
        {},
        std::vector<std::uint8_t>(39, 0),
        Dib(2, 2, 8),  // a palette picture: 54 would not be its pixel offset
        Dib(0, 2),
    };
    for (const auto& dib : bad) {
        control.picture = dib;
        EXPECT_TRUE(FetchUnifiedFrame(control, buffer, lock).empty()) << dib.size();
    }
    // Top-down rows and 32-bit pictures are whole pictures too.
    for (const auto& dib : {Dib(3, -2), Dib(3, 2, 32)}) {
        control.picture = dib;
        EXPECT_EQ(FetchUnifiedFrame(control, buffer, lock).size(), dib.size() + 14);
    }
}

}  // namespace
}  // namespace vdl::engine::maker
