// The Lumivex web view protocol (type 2) on a recording host.
#include "engine/rawtcp/imghdrprotocol.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/rawtcp/rawmessages.h"
#include "engine/tests/rawprotocolhost.h"
#include "testing/fakerawcameras.h"

namespace vdl::engine::rawtcp {
namespace {

using testkit::FakeJpeg;
using testkit::RecordingHost;
using vdl::testing::ImgHdrPicture;

class ImgHdrProtocolTest : public ::testing::Test {
  protected:
    // Greeted and logged in: the first request has gone.
    void LogIn() {
        p.Start();
        p.DataIn("0121");
        p.DataIn("0301");
        ASSERT_EQ(p.CurrentState(), ImgHdrProtocol::State::kPictures);
        host.sent.clear();
        host.log.clear();
    }
    RecordingHost host;
    ImgHdrProtocol p{host, "admin", "salasana"};
};

TEST_F(ImgHdrProtocolTest, GreetingLoginAndFirstRequest) {
    p.Start();
    p.DataIn("0121");
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(host.sent[0], ImgHdrLogin("admin", "salasana"));
    EXPECT_EQ(p.CurrentState(), ImgHdrProtocol::State::kLoginAnswer);
    p.DataIn("0301");
    ASSERT_EQ(host.sent.size(), 2u);
    EXPECT_EQ(host.sent[1], "0110");
    EXPECT_FALSE(host.connection_lost);
    EXPECT_TRUE(host.status_receiving);
}

// The greeting and the answer count only alone and whole in one chunk; anything else closes
// the connection and waits, and the attempt then ends through the watchdog (no give-up).
TEST_F(ImgHdrProtocolTest, WrongOrSplitGreetingOrAnswerCloses) {
    struct Case {
        const char* name;
        std::vector<std::string> chunks;
    };
    const Case cases[] = {
        {"greeting split", {"01", "21"}}, {"greeting with more", {"0121x"}},
        {"wrong greeting", {"0122"}},     {"answer refused", {"0121", "0302"}},
        {"answer split", {"0121", "03"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHost h;
        ImgHdrProtocol q(h, "u", "p");
        q.Start();
        for (const auto& chunk : c.chunks) q.DataIn(chunk);
        EXPECT_EQ(h.disconnects, 1);
        EXPECT_GE(h.error_pauses, 1);
        EXPECT_FALSE(h.give_up);
        EXPECT_NE(q.CurrentState(), ImgHdrProtocol::State::kPictures);
    }
}

TEST_F(ImgHdrProtocolTest, PictureInTheHeadersChunkIsCompleteAtOnce) {
    LogIn();
    const std::string jpeg = FakeJpeg(5000);
    p.DataIn(ImgHdrPicture(jpeg));
    ASSERT_EQ(host.frames.size(), 1u);
    EXPECT_EQ(host.frames[0], jpeg);
    EXPECT_EQ(host.log, (std::vector<std::string>{"pace", "analyse", "send"}));
    EXPECT_EQ(host.sent, (std::vector<std::string>{"0110"}));
    EXPECT_TRUE(host.frame_stream.empty());
    EXPECT_TRUE(host.watchdog_on);
}

// However TCP splits the header and the picture, the same picture comes out, once.
TEST_F(ImgHdrProtocolTest, PictureSplitAtEveryBoundary) {
    const std::string jpeg = FakeJpeg(200);
    const std::string bytes = ImgHdrPicture(jpeg);
    for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        RecordingHost h;
        ImgHdrProtocol q(h, "u", "p");
        q.Start();
        q.DataIn("0121");
        q.DataIn("0301");
        q.DataIn(bytes.substr(0, cut));
        EXPECT_TRUE(h.frames.empty());
        q.DataIn(bytes.substr(cut));
        ASSERT_EQ(h.frames.size(), 1u);
        EXPECT_EQ(h.frames[0], jpeg);
        EXPECT_EQ(h.sent.back(), "0110");
        EXPECT_FALSE(h.give_up);
    }
    // Byte by byte as well, and a second picture after it.
    LogIn();
    for (int n = 0; n < 2; ++n) {
        for (char b : bytes) p.DataIn(std::string(1, b));
    }
    ASSERT_EQ(host.frames.size(), 2u);
    EXPECT_EQ(host.frames[1], jpeg);
}

TEST_F(ImgHdrProtocolTest, BadHeadersGiveTheConnectionUp) {
    const std::string jpeg = FakeJpeg(100);
    struct Case {
        const char* name;
        std::string chunk;
    };
    const Case cases[] = {
        {"no IMG_HDR", "IMG_HDX" + ImgHdrPicture(jpeg).substr(7)},
        {"wrong start seen in the first bytes", "XMG"},
        {"length with a sign", ImgHdrPicture(jpeg, "-0000100")},
        {"length in hex", ImgHdrPicture(jpeg, "$0000064")},
        {"length with a letter", ImgHdrPicture(jpeg, "0000010x")},
        {"length all spaces", ImgHdrPicture(jpeg, "        ")},
        {"length larger than any picture", ImgHdrPicture(jpeg, "99999999")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHost h;
        ImgHdrProtocol q(h, "u", "p");
        q.Start();
        q.DataIn("0121");
        q.DataIn("0301");
        h.sent.clear();
        q.DataIn(c.chunk);
        EXPECT_TRUE(h.give_up);
        EXPECT_EQ(h.disconnects, 1);
        EXPECT_TRUE(h.frames.empty());
        EXPECT_TRUE(h.sent.empty());
        EXPECT_TRUE(h.frame_stream.empty());
    }
}

TEST(ImgHdrLength, OnlyDecimalDigitsAfterOptionalSpaces) {
    EXPECT_EQ(ImgHdrProtocol::ParseLength("00005000"), 5000u);
    EXPECT_EQ(ImgHdrProtocol::ParseLength("    5000"), 5000u);
    EXPECT_EQ(ImgHdrProtocol::ParseLength("99999999"), 99999999u);
    for (const char* bad : {"", "        ", "5000    ", "+0005000", "0x001000", "12 34567"}) {
        EXPECT_FALSE(ImgHdrProtocol::ParseLength(bad)) << bad;
    }
}

TEST_F(ImgHdrProtocolTest, EmptyPictureAsksForTheNextWithoutShowingIt) {
    LogIn();
    p.DataIn(ImgHdrPicture(""));
    EXPECT_TRUE(host.frames.empty());
    EXPECT_EQ(host.sent, (std::vector<std::string>{"0110"}));
    p.DataIn(ImgHdrPicture(FakeJpeg(50)));
    EXPECT_EQ(host.frames.size(), 1u);
}

TEST_F(ImgHdrProtocolTest, StopWhilePacedShowsNothingMore) {
    LogIn();
    host.terminate_when_paced = true;
    host.watchdog_arms = 0;
    p.DataIn(ImgHdrPicture(FakeJpeg(50)));
    EXPECT_TRUE(host.frames.empty());
    EXPECT_TRUE(host.sent.empty());
    EXPECT_EQ(host.watchdog_arms, 0);
}

TEST_F(ImgHdrProtocolTest, ErrorGivesUp) {
    p.Start();
    p.Error();
    EXPECT_TRUE(host.give_up);
    EXPECT_EQ(host.disconnects, 1);
}

}  // namespace
}  // namespace vdl::engine::rawtcp
