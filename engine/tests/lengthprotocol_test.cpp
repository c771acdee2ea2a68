// The Hawking protocol (type 8) on a recording host.
#include "engine/rawtcp/lengthprotocol.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/tests/rawprotocolhost.h"
#include "testing/fakerawcameras.h"

namespace vdl::engine::rawtcp {
namespace {

using testkit::FakeJpeg;
using testkit::RecordingHost;
using vdl::testing::LengthReply;

class LengthProtocolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        p.Start();
        host.on_disconnect = [this] { p.Disconnected(); };
    }
    RecordingHost host;
    LengthProtocol p{host};
};

TEST_F(LengthProtocolTest, RequestOnConnectAndAfterEachReply) {
    p.Connected(0);
    EXPECT_EQ(host.sent, (std::vector<std::string>{"0110\n"}));
    const std::string jpeg = FakeJpeg(700);
    p.DataIn(LengthReply(jpeg));
    ASSERT_EQ(host.frames.size(), 1u);
    EXPECT_EQ(host.frames[0], jpeg);
    // Analysed, then paced, then the next request.
    EXPECT_EQ(host.log, (std::vector<std::string>{"send", "analyse", "pace", "send"}));
}

// A reply in three chunks is analysed after the third; the unused bytes 2 and 3 never reach
// the picture, and the four head bytes may themselves be split anywhere.
TEST_F(LengthProtocolTest, ReplySplitAtEveryBoundary) {
    const std::string jpeg = FakeJpeg(300);
    const std::string reply = LengthReply(jpeg);
    for (std::size_t a = 1; a < 12; ++a) {
        for (std::size_t b = a + 1; b < reply.size(); b += 37) {
            RecordingHost h;
            LengthProtocol q(h);
            q.Start();
            q.DataIn(reply.substr(0, a));
            q.DataIn(reply.substr(a, b - a));
            EXPECT_TRUE(h.frames.empty());
            q.DataIn(reply.substr(b));
            ASSERT_EQ(h.frames.size(), 1u) << a << " " << b;
            EXPECT_EQ(h.frames[0], jpeg);
            EXPECT_EQ(h.sent.size(), 1u);
        }
    }
}

TEST_F(LengthProtocolTest, CloseOrErrorGivesUp) {
    p.DataIn(LengthReply(FakeJpeg(500)).substr(0, 100));
    EXPECT_TRUE(p.InFrame());
    p.Disconnected();
    EXPECT_TRUE(host.give_up);
    EXPECT_FALSE(p.InFrame());
    RecordingHost h;
    LengthProtocol q(h);
    q.Error();
    EXPECT_TRUE(h.give_up);
    RecordingHost h2;
    LengthProtocol r(h2);
    r.Connected(111);
    EXPECT_TRUE(h2.give_up);
    EXPECT_TRUE(h2.sent.empty());
}

TEST_F(LengthProtocolTest, EmptyReplyAsksAgainWithoutShowing) {
    p.DataIn(LengthReply(""));
    EXPECT_TRUE(host.frames.empty());
    EXPECT_EQ(host.sent, (std::vector<std::string>{"0110\n"}));
}

TEST_F(LengthProtocolTest, TerminatedDisconnects) {
    host.terminated = true;
    p.DataIn(LengthReply(FakeJpeg(100)));
    EXPECT_EQ(host.disconnects, 1);
    EXPECT_TRUE(host.frames.empty());
}

}  // namespace
}  // namespace vdl::engine::rawtcp
