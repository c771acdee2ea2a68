#include "engine/http/pushframecutter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/fakecamera.h"

namespace vdl::engine::http {
namespace {

using Frames = std::vector<std::string>;

struct CutResult {
    Frames frames;
    std::string rest;
    bool overflow = false;
};

// Feeds the stream in the given chunks and collects what comes out.
CutResult Cut(const std::vector<std::string>& chunks) {
    CutResult out;
    PushFrameCutter cutter;
    for (const auto& c : chunks) {
        const auto r = cutter.Feed(c, [&out](std::vector<std::uint8_t>& f) {
            out.frames.emplace_back(f.begin(), f.end());
            return true;
        });
        if (r == PushFrameCutter::FeedResult::kOverflow) out.overflow = true;
    }
    const auto rest = cutter.TakeRest();
    out.rest.assign(rest.begin(), rest.end());
    return out;
}

std::vector<std::string> Split(const std::string& s, std::size_t piece) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < s.size(); i += piece) out.push_back(s.substr(i, piece));
    return out;
}

vdl::testing::MjpegStream ThreePictures() {
    vdl::testing::MjpegStream stream;
    for (int i = 0; i < 3; ++i) stream.pictures.push_back(vdl::testing::TestJpeg(i));
    return stream;
}

// Whatever the chunk size, the pictures come out whole, byte for byte, without the part
// headers around them; the last one when the stream ends.
TEST(PushFrameCutter, SameFramesUnderAnyChunking) {
    const auto stream = ThreePictures();
    const std::string body = stream.Body();
    for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7},
                              std::size_t{64}, std::size_t{1000}, body.size()}) {
        SCOPED_TRACE(piece);
        const auto cut = Cut(Split(body, piece));
        ASSERT_EQ(cut.frames.size(), 2u);
        EXPECT_EQ(cut.frames[0], stream.pictures[0]);
        EXPECT_EQ(cut.frames[1], stream.pictures[1]);
        EXPECT_EQ(cut.rest, stream.pictures[2]);
        EXPECT_FALSE(cut.overflow);
    }
}

// Two picture starts in one chunk give two frames, and a start split across two chunks at
// any of its bytes is still found.
TEST(PushFrameCutter, FindsEveryStartInAChunkAndAcrossChunks) {
    const std::string a =
        "\xFF\xD8\xFF\xE0"
        "aaaa\xFF\xD9";
    const std::string b =
        "\xFF\xD8\xFF\xE0"
        "bbbb\xFF\xD9";
    const std::string c =
        "\xFF\xD8\xFF\xE0"
        "cc\xFF\xD9";
    {
        const auto cut = Cut({a + b + c});
        EXPECT_EQ(cut.frames, (Frames{a, b}));
        EXPECT_EQ(cut.rest, c);
    }
    const std::string all = a + b + c;
    for (std::size_t split = 1; split < all.size(); ++split) {
        SCOPED_TRACE(split);
        const auto cut = Cut({all.substr(0, split), all.substr(split)});
        EXPECT_EQ(cut.frames, (Frames{a, b}));
        EXPECT_EQ(cut.rest, c);
    }
}

TEST(PushFrameCutter, WhatIsNotAPictureIsNeverHandedOn) {
    struct Case {
        const char* name;
        std::vector<std::string> chunks;
        Frames frames;
        std::string rest;
    };
    const std::string pic =
        "\xFF\xD8\xFF\xE0"
        "p\xFF\xD9";
    const Case cases[] = {
        // The stream's first part headers precede the first picture.
        {"head before first picture", {"--b\r\nContent-Type: image/jpeg\r\n\r\n" + pic}, {}, pic},
        // A stream that dies mid-picture leaves no half picture behind.
        {"truncated last picture",
         {pic + "\r\n--b\r\n\r\n\xFF\xD8\xFF\xE0"
                "half"},
         {pic},
         ""},
        {"no picture at all", {"--b\r\n\r\nhello", "world"}, {}, ""},
        // Overlapping starts: the second one lies inside the first frame's start.
        {"overlapping starts",
         {"\xFF\xD8\xFF\xD8\xFF"
          "x\xFF\xD9"},
         {},
         "\xFF\xD8\xFF\xD8\xFF"
         "x\xFF\xD9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto cut = Cut(c.chunks);
        EXPECT_EQ(cut.frames, c.frames);
        EXPECT_EQ(cut.rest, c.rest);
    }
}

// A stream that never carries a picture start is dropped at the cap, and cutting starts
// afresh afterwards.
TEST(PushFrameCutter, DropsAFrameBeyondTheCap) {
    PushFrameCutter cutter;
    const std::string filler(100000, 'x');
    int frames = 0;
    auto sink = [&frames](std::vector<std::uint8_t>&) {
        ++frames;
        return true;
    };
    std::size_t fed = 0;
    PushFrameCutter::FeedResult r = PushFrameCutter::FeedResult::kOk;
    while (r == PushFrameCutter::FeedResult::kOk) {
        r = cutter.Feed(filler, sink);
        fed += filler.size();
        ASSERT_LE(fed, kMaxFrameBytes + filler.size());
    }
    EXPECT_EQ(r, PushFrameCutter::FeedResult::kOverflow);
    EXPECT_GT(fed, kMaxFrameBytes);
    EXPECT_EQ(cutter.PendingBytes(), 0u);
    EXPECT_EQ(frames, 0);

    const std::string pic =
        "\xFF\xD8\xFF\xE0"
        "p\xFF\xD9";
    EXPECT_EQ(cutter.Feed(pic + pic, sink), PushFrameCutter::FeedResult::kOk);
    EXPECT_EQ(frames, 1);
}

// A sink that stops (the thread was told to terminate while paced) keeps the rest.
TEST(PushFrameCutter, StopsWhenTheSinkSaysSo) {
    const std::string a =
        "\xFF\xD8\xFF"
        "a\xFF\xD9";
    const std::string b =
        "\xFF\xD8\xFF"
        "b\xFF\xD9";
    PushFrameCutter cutter;
    int calls = 0;
    const auto r = cutter.Feed(a + b + a, [&calls](std::vector<std::uint8_t>&) {
        ++calls;
        return false;
    });
    EXPECT_EQ(r, PushFrameCutter::FeedResult::kStopped);
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace vdl::engine::http
