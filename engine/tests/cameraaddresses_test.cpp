/*
 * Checks the addresses that CameraAddresses builds from a camera's settings: pages, snapshot,
 * motion, extra functions and presets. The fixture holds one settings record, a fake clock and the
 * object built from both. Tests change the record after that object exists and expect its answers
 * to follow, so the settings must be read at each call and not copied at construction. The table
 * test instead builds a new object from a changed copy for each case.
 */
#include "engine/camera/cameraaddresses.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/fakeclock.h"

namespace {

using vdl::engine::CameraAddresses;
using vdl::engine::textrafunctionrec;
using vdl::engine::twebcamsettings;

class CameraAddressesTest : public ::testing::Test {
  protected:
    CameraAddressesTest() {
        s.SetAddress("192.168.0.200");
        s.SetLoginUser("admin");
        s.SetLoginPassword("pw");
    }
    twebcamsettings s;
    // A fixed time makes the expansion of "$T" predictable; the last digits 456 would show a loss
    // of the milliseconds.
    vdl::testing::FakeClock clock{
        std::chrono::system_clock::time_point(std::chrono::milliseconds(1700000000456LL))};
    // Must stay declared after s and clock: members are initialised in declaration order, and this
    // one takes both.
    CameraAddresses a{s, clock};
};

TEST_F(CameraAddressesTest, PagesHangOffTheHostPart) {
    s.SetHomePagePath("index.html");
    s.SetConfigPagePath("admin/setup.html");
    EXPECT_EQ(a.HostPart(), "http://192.168.0.200/");
    EXPECT_EQ(a.WebPageUrl(), "http://192.168.0.200/index.html");
    EXPECT_EQ(a.MapPageUrl(), "http://192.168.0.200/admin/setup.html");
}

TEST_F(CameraAddressesTest, SnapshotAndMotionAddresses) {
    struct Case {
        const char* what;
        std::function<void(twebcamsettings&)> set;
        std::string snapshot, motion;
    };
    // Turns both optional parts on and gives each choice its own text, so the resulting address
    // shows which one was picked. For size and quality alike, 1 picks the first text, 3 the last
    // and other values the middle one.
    const auto sizes = [](twebcamsettings& r, int size, int quality) {
        r.SetVariableSize(true);
        r.SetSmallSizePart("&res=s");
        r.SetMediumSizePart("&res=m");
        r.SetLargeSizePart("&res=l");
        r.SetVariableQuality(true);
        r.SetLowQualityPart("&q=lo");
        r.SetNormalQualityPart("&q=no");
        r.SetHighQualityPart("&q=hi");
        r.SetSize(size);
        r.SetQuality(quality);
    };
    const std::vector<Case> cases = {
        {"plain", [](twebcamsettings&) {}, "http://192.168.0.200/snap.jpg",
         "http://192.168.0.200/video.mjpg"},
        {"small, low", [&](twebcamsettings& r) { sizes(r, 1, 1); },
         "http://192.168.0.200/snap.jpg&res=s&q=lo", "http://192.168.0.200/video.mjpg&res=s&q=lo"},
        {"large, high", [&](twebcamsettings& r) { sizes(r, 3, 3); },
         "http://192.168.0.200/snap.jpg&res=l&q=hi", "http://192.168.0.200/video.mjpg&res=l&q=hi"},
        {"other values give medium and normal", [&](twebcamsettings& r) { sizes(r, 0, 7); },
         "http://192.168.0.200/snap.jpg&res=m&q=no", "http://192.168.0.200/video.mjpg&res=m&q=no"},
        {"parts off",
         [&](twebcamsettings& r) {
             sizes(r, 1, 1);
             r.SetVariableSize(false);
             r.SetVariableQuality(false);
         },
         "http://192.168.0.200/snap.jpg", "http://192.168.0.200/video.mjpg"},
        {"channel template, then the whole address expanded",
         [&](twebcamsettings& r) {
             // With channel 3, "!" becomes 3 and "`" becomes 2, the number counted from zero. The
             // expansion reaches the path as well as the template, and the template's text stands
             // before the size and quality parts.
             sizes(r, 2, 2);
             r.SetUseChannelTemplate(true);
             r.SetChannelTemplate("&camera=!");
             r.SetChannel(3);
             r.SetSnapshotPath("ch!/snap.jpg");
             r.SetStreamPath("ch`/video.mjpg");
         },
         "http://192.168.0.200/ch3/snap.jpg&camera=3&res=m&q=no",
         "http://192.168.0.200/ch2/video.mjpg&camera=3&res=m&q=no"},
        {"placeholders stay without the channel template",
         [](twebcamsettings& r) { r.SetSnapshotPath("ch!/snap.jpg"); },
         "http://192.168.0.200/ch!/snap.jpg", "http://192.168.0.200/video.mjpg"},
        {"login placeholders",
         [](twebcamsettings& r) {
             // Doubled signs give the plain login value, whereas the single "~" gives an encoded
             // one.
             r.SetSnapshotPath("snap.jpg?u=$$&p=^^&t=$T");
             r.SetStreamPath("video.mjpg?auth=~");
         },
         "http://192.168.0.200/snap.jpg?u=admin&p=pw&t=1700000000456",
         "http://192.168.0.200/video.mjpg?auth=YWRtaW46cHc="},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh copy, so no setting leaks into the next. The default paths
        // are set before the case runs, which lets it replace them.
        twebcamsettings r = s;
        r.SetSnapshotPath("snap.jpg");
        r.SetStreamPath("video.mjpg");
        c.set(r);
        const CameraAddresses addr(r, clock);
        EXPECT_EQ(addr.SnapshotUrl(), c.snapshot) << c.what;
        EXPECT_EQ(addr.MotionUrl(), c.motion) << c.what;
    }
}

TEST_F(CameraAddressesTest, AFileSnapshotPathReadsTheAddressAsAFile) {
    s.SetSnapshotPath("file:\\\\");
    s.SetAddress("C:\\pics\\a.jpg");
    // The size part is switched on to show that the file form leaves it out, while the motion
    // address below still gets it.
    s.SetVariableSize(true);
    s.SetMediumSizePart("&res=m");
    EXPECT_EQ(a.SnapshotUrl(), "file:\\\\C:\\pics\\a.jpg");
    // The motion address has no file form.
    s.SetStreamPath("file:\\\\");
    EXPECT_EQ(a.MotionUrl(), "http://C:\\pics\\a.jpg/file:\\\\&res=m");
}

TEST_F(CameraAddressesTest, SubstituteUrlTokens) {
    // Tokens are taken from left to right with the doubled form first: "$$$" is the plain user
    // followed by the encoded one. A single sign uses up only itself, so the x in "$x" remains.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"u=$$&p=^^", "u=admin&p=pw"},
        {"user=$", "user=YWRtaW4="},  // a lone "$" at the end: Base64 of the user
        {"$x", "YWRtaW4=x"},          // the following character stays
        {"^x", "cHc=x"},
        {"^", "cHc="},
        {"a=~", "a=YWRtaW46cHc="},
        {"$T", "1700000000456"},
        {"$$$", "adminYWRtaW4="},
        {"no tokens", "no tokens"},
        {"", ""},
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(a.SubstituteUrlTokens(in), want) << in;
}

TEST_F(CameraAddressesTest, ExtraFunctionsAndPresets) {
    textrafunctionrec path;
    path.SetEnabled(true);
    path.SetUrl("cgi-bin/io?out=1");
    // An address that already names its scheme, here in capitals, is returned as it is, without
    // the host part in front.
    textrafunctionrec whole;
    whole.SetEnabled(true);
    whole.SetUrl("HTTP://10.1.1.1/light");
    textrafunctionrec off;
    off.SetUrl("cgi-bin/off");
    s.SetExtraFunction(1, path);
    s.SetExtraFunction(2, whole);
    // Stored in the last valid slot, so its empty answer comes from the function not being enabled
    // and not from the range check that 0 and 17 meet.
    s.SetExtraFunction(16, off);
    EXPECT_EQ(a.ExtraFunctionUrl(1), "http://192.168.0.200/cgi-bin/io?out=1");
    EXPECT_EQ(a.ExtraFunctionUrl(2), "HTTP://10.1.1.1/light");
    EXPECT_EQ(a.ExtraFunctionUrl(16), "");
    EXPECT_EQ(a.ExtraFunctionUrl(0), "");
    EXPECT_EQ(a.ExtraFunctionUrl(17), "");

    s.SetPreset(1, "home");
    s.SetPreset(9, "gate");
    s.SetPreset(16, "door");
    EXPECT_EQ(a.PresetCode(1), "home");
    EXPECT_EQ(a.PresetCode(9), "gate");
    EXPECT_EQ(a.PresetCode(16), "door");
    EXPECT_EQ(a.PresetCode(0), "");
    EXPECT_EQ(a.PresetCode(17), "");
}

}  // namespace
