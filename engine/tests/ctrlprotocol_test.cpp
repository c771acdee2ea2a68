// The Didiv protocol (type 4): control mode on a recording host, and the stream parser.
#include "engine/rawtcp/ctrlprotocol.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/rawtcp/ctrlstreamparser.h"
#include "engine/rawtcp/rawmessages.h"
#include "engine/tests/rawprotocolhost.h"
#include "testing/fakerawcameras.h"

namespace vdl::engine::rawtcp {
namespace {

using namespace std::string_literals;
using testkit::FakeJpeg;
using testkit::RecordingHost;
using vdl::testing::CtrlMessage;
using vdl::testing::CtrlNoticeR;
using vdl::testing::CtrlStart;
using vdl::testing::FrmeHeader;
using vdl::testing::FrmePicture;

class CtrlProtocolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        p.Start();
        host.on_disconnect = [this] { p.Disconnected(); };
    }
    RecordingHost host;
    CtrlProtocol p{host, "kayttaja1234", "salasana", 3, 3};
};

TEST_F(CtrlProtocolTest, LoginOnConnectAndAnswers) {
    p.Connected(0);
    p.DataIn(CtrlMessage('V', "\x01"));
    p.DataIn(CtrlMessage('W', "\x01"));
    p.DataIn(CtrlMessage('P', "\x01"));
    p.DataIn(CtrlMessage('X', "\x01"));
    p.DataIn(CtrlMessage('S', "\x01"));
    EXPECT_EQ(host.sent,
              (std::vector<std::string>{"CTRL0\x14"s + "kayttaja12" + "salasana\0\0"s + "\xFF"s,
                                        "CTRL\x10\x01\x02\xFF"s, "CTRL\x11\x01\x04\xFF"s,
                                        "CTRL1\x01V\xFF"s, "CTRL\x14\x01\x01\xFF"s}));
    EXPECT_FALSE(p.InFrame());
}

TEST_F(CtrlProtocolTest, FailedConnectGivesUpWithoutLogin) {
    p.Connected(111);
    EXPECT_TRUE(host.give_up);
    EXPECT_TRUE(host.sent.empty());
}

TEST_F(CtrlProtocolTest, UnknownCodeGivesUp) {
    p.DataIn(CtrlMessage('Q', "\x01"));
    EXPECT_TRUE(host.give_up);
    EXPECT_EQ(host.disconnects, 1);
}

TEST_F(CtrlProtocolTest, ChunksThatAreNoMessageAreIgnored) {
    p.DataIn("hello camera");
    p.DataIn("CTRX");
    EXPECT_TRUE(host.sent.empty());
    EXPECT_FALSE(host.give_up);
}

// A question cut by the network is answered once its code byte is in; "R" and "[" wait for
// their whole message before reading on.
TEST_F(CtrlProtocolTest, MessagesSplitAcrossChunks) {
    const std::string all = CtrlNoticeR() + CtrlMessage('V', "\x01");
    for (std::size_t cut = 1; cut < all.size(); ++cut) {
        SCOPED_TRACE(cut);
        RecordingHost h;
        CtrlProtocol q(h, "u", "p", 1, 1);
        q.Start();
        q.DataIn(all.substr(0, cut));
        q.DataIn(all.substr(cut));
        EXPECT_EQ(h.sent, (std::vector<std::string>{"CTRL\x10\x01\x00\xFF"s}));
        EXPECT_FALSE(h.give_up);
    }
}

TEST_F(CtrlProtocolTest, StartAndPictureInTheSameChunk) {
    const std::string a = FakeJpeg(3000, 'a'), b = FakeJpeg(3000, 'b');
    p.DataIn(CtrlStart() + FrmePicture(a) + FrmePicture(b).substr(0, 20));
    EXPECT_TRUE(p.InFrame());
    ASSERT_EQ(host.frames.size(), 1u);
    EXPECT_EQ(host.frames[0], a);
    EXPECT_TRUE(host.watchdog_on);
}

// The end of one picture, a control message and the start of the next: the message is cut
// out and the first picture completed.
TEST_F(CtrlProtocolTest, ControlMessageBetweenPicturesIsCutOut) {
    const std::string a = FakeJpeg(3000, 'a'), b = FakeJpeg(3000, 'b');
    p.DataIn(CtrlStart() + FrmeHeader(3000) + a.substr(0, 1000));
    p.DataIn(a.substr(1000) + CtrlMessage('S', "\x05\x06") + FrmePicture(b));
    ASSERT_EQ(host.frames.size(), 1u);
    EXPECT_EQ(host.frames[0], a);
    EXPECT_EQ(host.log, (std::vector<std::string>{"pace", "analyse"}));
}

// A picture is measured against its own header: shorter than announced by more than 1000
// bytes is dropped (after its pacing), at most 1000 short is shown.
TEST_F(CtrlProtocolTest, ShortPicturesAreDropped) {
    const std::string a = FakeJpeg(3000, 'a');
    p.DataIn(CtrlStart() + FrmeHeader(4001) + a + FrmeHeader(4000) + a + FrmeHeader(100) +
             "\xFF\xD8\xFF"s);
    ASSERT_EQ(host.frames.size(), 1u);
    EXPECT_EQ(host.log, (std::vector<std::string>{"pace", "pace", "analyse"}));
}

TEST_F(CtrlProtocolTest, OverflowWithoutPictureStartDisconnects) {
    p.DataIn(CtrlStart());
    const std::string block(100000, 'z');
    for (int i = 0; i < 9 && host.disconnects == 0; ++i) p.DataIn(block);
    EXPECT_EQ(host.disconnects, 0);
    p.DataIn(block);
    EXPECT_EQ(host.disconnects, 1);
    EXPECT_FALSE(p.InFrame());
    EXPECT_TRUE(host.frame_stream.empty());
    // Nothing outside a picture was kept meanwhile.
    EXPECT_EQ(p.Stream().PictureBytes(), 0u);
    // A picture growing past the cap is cut the same way.
    RecordingHost h;
    CtrlProtocol q(h, "u", "p", 1, 1);
    q.Start();
    q.DataIn(CtrlStart() + FrmeHeader(0xFFFFFFFF) + "\xFF\xD8\xFF"s);
    for (int i = 0; i < 10; ++i) q.DataIn(block);
    EXPECT_EQ(h.disconnects, 1);
    EXPECT_TRUE(h.frames.empty());
}

TEST_F(CtrlProtocolTest, DisconnectReturnsToControlModeAndStreamStartsAfresh) {
    p.DataIn(CtrlStart() + FrmeHeader(50) + "\xFF\xD8\xFF" + "partial");
    p.Disconnected();
    EXPECT_FALSE(p.InFrame());
    p.DataIn(CtrlMessage('V', "\x01"));
    EXPECT_EQ(host.sent.size(), 1u);
    // The half picture of the old connection never comes out.
    const std::string b = FakeJpeg(100, 'b');
    p.DataIn(CtrlStart() + FrmePicture(b) + FrmeHeader(1) + "\xFF\xD8\xFF"s);
    ASSERT_EQ(host.frames.size(), 1u);
    EXPECT_EQ(host.frames[0], b);
}

TEST_F(CtrlProtocolTest, ErrorGivesUpAndLeavesStreamMode) {
    p.DataIn(CtrlStart());
    p.Error();
    EXPECT_TRUE(host.give_up);
    EXPECT_FALSE(p.InFrame());
}

TEST_F(CtrlProtocolTest, TerminatedStreamDisconnects) {
    p.DataIn(CtrlStart());
    host.terminated = true;
    p.DataIn(FrmePicture(FakeJpeg(100)));
    EXPECT_EQ(host.disconnects, 1);
}

// ---- The stream parser ------------------------------------------------------------------

struct Cut {
    std::vector<std::string> frames;
    std::vector<std::uint32_t> announced;
};

Cut ParseInPieces(const std::string& stream, std::size_t piece) {
    CtrlStreamParser parser;
    Cut out;
    auto sink = [&out](std::vector<std::uint8_t>& f, std::uint32_t n) {
        out.frames.emplace_back(f.begin(), f.end());
        out.announced.push_back(n);
        return true;
    };
    for (std::size_t i = 0; i < stream.size(); i += piece) {
        EXPECT_EQ(parser.Feed(std::string_view(stream).substr(i, piece), sink),
                  CtrlStreamParser::FeedResult::kOk);
    }
    return out;
}

// Headers, control messages and picture starts cut at every byte boundary by the network:
// the same pictures, each with its own announced length.
TEST(CtrlStreamParser, SameFramesHoweverSplit) {
    const std::string a = FakeJpeg(40, 'a'), b = FakeJpeg(30, 'b'), c = FakeJpeg(20, 'c');
    const std::string stream = FrmePicture(a) + CtrlMessage('S', "\x01\x02\x03") + FrmePicture(b) +
                               FrmePicture(c) + CtrlMessage('R', "xyz") + FrmeHeader(7) +
                               "\xFF\xD8\xFF"s;
    const Cut whole = ParseInPieces(stream, stream.size());
    ASSERT_EQ(whole.frames, (std::vector<std::string>{a, b, c}));
    EXPECT_EQ(whole.announced, (std::vector<std::uint32_t>{40, 30, 20}));
    for (std::size_t piece = 1; piece < 20; ++piece) {
        SCOPED_TRACE(piece);
        const Cut split = ParseInPieces(stream, piece);
        EXPECT_EQ(split.frames, whole.frames);
        EXPECT_EQ(split.announced, whole.announced);
    }
    for (std::size_t cut = 1; cut < stream.size(); ++cut) {
        CtrlStreamParser parser;
        std::vector<std::string> frames;
        auto sink = [&frames](std::vector<std::uint8_t>& f, std::uint32_t) {
            frames.emplace_back(f.begin(), f.end());
            return true;
        };
        parser.Feed(std::string_view(stream).substr(0, cut), sink);
        parser.Feed(std::string_view(stream).substr(cut), sink);
        EXPECT_EQ(frames, whole.frames) << cut;
    }
}

TEST(CtrlStreamParser, WhatIsCarriedStaysSmall) {
    CtrlStreamParser parser;
    auto sink = [](std::vector<std::uint8_t>&, std::uint32_t) { return true; };
    // A control message announcing 255 value bytes whose end has not come yet.
    parser.Feed("CTRLS\xFF"s + std::string(100, 'v'), sink);
    EXPECT_LE(parser.CarriedBytes(), 262u);
    parser.Feed(std::string(155, 'v') + "\xFF"s, sink);
    EXPECT_EQ(parser.CarriedBytes(), 0u);
    // "CTRL" whose length points at no end byte is data, not a message.
    parser.Feed("\xFF\xD8\xFF"s + "CTRLS\x01" + "ab", sink);
    parser.Feed("\xFF\xD8\xFF"s, sink);
    parser.Feed("FRM", sink);
    EXPECT_EQ(parser.CarriedBytes(), 3u);
}

TEST(CtrlStreamParser, HugeAnnouncedLengthAllocatesNothing) {
    CtrlStreamParser parser;
    auto sink = [](std::vector<std::uint8_t>&, std::uint32_t) { return true; };
    parser.Feed(FrmeHeader(0xFFFFFFF0u) + "\xFF\xD8\xFF"s + "abc", sink);
    EXPECT_EQ(parser.LastAnnouncedLength(), 0xFFFFFFF0u);
    EXPECT_EQ(parser.PictureBytes(), 6u);
}

}  // namespace
}  // namespace vdl::engine::rawtcp
