// The reader link's framing, the port pool and the shared-memory bitmap check.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "platform/bmpcodec.h"
#include "recordings/format/link/readerlink.h"
#include "recordings/format/link/readerports.h"
#include "recordings/format/link/replyparser.h"
#include "recordings/format/link/requestparser.h"
#include "recordings/format/link/tcsmjpgfilereader.h"

namespace {

using namespace vdl::rec;
using Bytes = std::vector<std::uint8_t>;

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
// An echo is these four bare bytes, with no length or status around them.
Bytes Ping() {
    return {'P', 'I', 'N', 'G'};
}
// A reply's first eight bytes with a length chosen freely, so that lengths can be sent which do
// not match any payload. The length counts the four status bytes as well as the payload.
Bytes Header(std::int32_t n, std::int32_t status) {
    Bytes b;
    PutInt32(b, n);
    PutInt32(b, status);
    return b;
}

struct Taken {
    int pings = 0;
    std::vector<std::pair<std::int32_t, Bytes>> replies;
    bool error = false;
};

// Feeds the stream in pieces of `piece` bytes and takes every item out after each piece.
Taken FeedInPieces(const Bytes& stream, std::size_t piece, std::size_t max_payload = 100) {
    ReplyParser p(max_payload);
    Taken t;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
        const std::size_t n = std::min(piece, stream.size() - at);
        p.Feed({stream.data() + at, n});
        for (;;) {
            std::int32_t status = 0;
            Bytes payload;
            const auto item = p.Next(status, payload);
            // None means that the parser needs more bytes, so the next piece is fed.
            if (item == ReplyParser::Item::None) break;
            // This leaves only the inner loop. Later pieces are still fed, so a parser that
            // recovered after an error would show up as extra entries in replies.
            if (item == ReplyParser::Item::Error) {
                t.error = true;
                break;
            }
            if (item == ReplyParser::Item::Ping) ++t.pings;
            if (item == ReplyParser::Item::Reply) t.replies.emplace_back(status, payload);
        }
    }
    return t;
}

TEST(ReplyParserTest, RepliesAndEchoesComeOutWholeHoweverTheStreamIsCut) {
    const Bytes reply = EncodeReply(csres_ok, Bytes{1, 2, 3, 4, 5});
    const Bytes empty_reply = EncodeReply(2050, {});
    // An echo glued before and after a reply, then a reply with no payload.
    const Bytes stream = Cat({Ping(), reply, Ping(), empty_reply});
    // Size 1 cuts at every byte, 3 splits the first echo, 8 is the length of a reply's header, and
    // 64 exceeds the whole stream, so all four items then come out of a single Feed.
    for (std::size_t piece : {1u, 2u, 3u, 5u, 7u, 8u, 9u, 64u}) {
        SCOPED_TRACE(piece);
        const Taken t = FeedInPieces(stream, piece);
        EXPECT_FALSE(t.error);
        EXPECT_EQ(t.pings, 2);
        ASSERT_EQ(t.replies.size(), 2u);
        EXPECT_EQ(t.replies[0].first, csres_ok);
        EXPECT_EQ(t.replies[0].second, (Bytes{1, 2, 3, 4, 5}));
        EXPECT_EQ(t.replies[1].first, 2050);
        EXPECT_TRUE(t.replies[1].second.empty());
    }
}

TEST(ReplyParserTest, AReplyIsNotDoneUntilAllItsPayloadIsIn) {
    const Bytes reply = EncodeReply(csres_ok, Bytes(12, 7));
    ReplyParser p(100);
    // The last payload byte is held back. The first Next has to keep what it already has, so that
    // the one missing byte completes the reply.
    p.Feed({reply.data(), reply.size() - 1});
    std::int32_t status = 0;
    Bytes payload;
    EXPECT_EQ(p.Next(status, payload), ReplyParser::Item::None);
    p.Feed({reply.data() + reply.size() - 1, 1});
    EXPECT_EQ(p.Next(status, payload), ReplyParser::Item::Reply);
    EXPECT_EQ(payload.size(), 12u);
}

TEST(ReplyParserTest, LengthsBelowFourOrBeyondTheLimitBreakTheLinkForGood) {
    // -1, 0 and 3 cannot hold the four status bytes. 105 means a payload of 101, one over the
    // limit of 100, and 0x7FFFFFFF is the largest value the field can carry.
    for (const std::int32_t n : {-1, 0, 3, 105, 0x7FFFFFFF}) {
        SCOPED_TRACE(n);
        // A well-formed reply follows the bad header; it must not be picked up, since the place
        // where it starts can no longer be known.
        const Taken t = FeedInPieces(Cat({Header(n, csres_ok), EncodeReply(csres_ok, {})}), 3);
        EXPECT_TRUE(t.error);
        EXPECT_TRUE(t.replies.empty());
    }
    // The largest payload allowed still passes.
    EXPECT_FALSE(FeedInPieces(EncodeReply(csres_ok, Bytes(100, 1)), 4).error);
}

TEST(RequestParserTest, KeepAlivesBeforeARequestAndTheTerminateText) {
    struct Case {
        Bytes stream;
        int pings;
        std::int32_t code;
        Bytes payload;
    };
    const Bytes name{'a', '.', 'f', 'm', 'p', 'g'};
    // The bare text 9999 has to come out as the same terminate request, with an empty payload, as
    // the encoded form in the last case.
    const std::vector<Case> cases = {
        {EncodeRequest(cscmd_create, name), 0, cscmd_create, name},
        {Cat({Ping(), Ping(), EncodeRequest(cscmd_getpos, {})}), 2, cscmd_getpos, {}},
        {Bytes{'9', '9', '9', '9'}, 0, cscmd_terminate, {}},
        {EncodeRequest(cscmd_terminate, {}), 0, cscmd_terminate, {}},
    };
    for (const auto& c : cases) {
        RequestParser p;
        p.Feed(c.stream);
        int pings = 0;
        std::int32_t code = 0;
        Bytes payload;
        RequestParser::Item item;
        while ((item = p.Next(code, payload)) == RequestParser::Item::Ping) ++pings;
        ASSERT_EQ(item, RequestParser::Item::Request);
        EXPECT_EQ(pings, c.pings);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(payload, c.payload);
        // Nothing may be left over once the request has been taken.
        EXPECT_EQ(p.Next(code, payload), RequestParser::Item::None);
    }
    // Three bytes are not yet a request; a flood without a reply in between is an error.
    RequestParser p;
    p.Feed(Bytes{1, 2, 3});
    std::int32_t code = 0;
    Bytes payload;
    EXPECT_EQ(p.Next(code, payload), RequestParser::Item::None);
    // The three bytes above are still pending, so this brings the total to kMaxRequest + 3.
    p.Feed(Bytes(kMaxRequest, 1));
    EXPECT_EQ(p.Next(code, payload), RequestParser::Item::Error);
}

TEST(ReaderPortPoolTest, SearchBeginsWithTheSlotHandedOutLast) {
    ReaderPortPool pool(8001);
    EXPECT_EQ(pool.Allocate(), 8001);
    EXPECT_EQ(pool.Allocate(), 8002);
    EXPECT_EQ(pool.Allocate(), 8003);
    EXPECT_EQ(pool.Allocate(), 8004);
    // All four ports are free again, yet the search starts at the slot of 8004 itself, not at the
    // first slot or the one after. With 8004 taken again, 8005 comes next.
    for (int p : {8001, 8002, 8003, 8004}) pool.Release(p);
    EXPECT_EQ(pool.Allocate(), 8004);
    EXPECT_EQ(pool.Allocate(), 8005);
    pool.Release(7999);  // not of the pool: ignored
    pool.Release(8051);
    int more = 0;
    while (pool.Allocate() != 0) ++more;
    // The pool covers 8001 to 8050. With 8004 and 8005 held, 50 - 2 = 48 remain before Allocate
    // returns 0, and 8001 to 8003 are among them only because the search wraps.
    EXPECT_EQ(more, 48);
    pool.Release(8001);
    EXPECT_EQ(pool.Allocate(), 8001);  // the search goes round
}

TEST(ReaderPortPoolTest, PortsInUseArePassedOver) {
    // The callback returns true for a port that is free, so the odd ones, 9001 and 9003, are
    // skipped.
    ReaderPortPool pool(9001, [](std::int32_t port) { return port % 2 == 0; });
    EXPECT_EQ(pool.Allocate(), 9002);
    EXPECT_EQ(pool.Allocate(), 9004);
}

TEST(ReaderPortPoolTest, ThreadsNeverGetTheSamePort) {
    ReaderPortPool pool(8001);
    std::atomic<bool> clash{false};
    std::array<std::atomic<int>, 50> holders{};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                const std::int32_t p = pool.Allocate();
                if (p == 0) continue;
                // fetch_add returns the count before the addition, so anything but 0 means that
                // another thread holds this port now. The index runs from 0 to 49.
                if (holders[static_cast<std::size_t>(p - 8001)].fetch_add(1) != 0) clash = true;
                // The count has to drop before Release: once the port is back in the pool, another
                // thread may get it and would see the old count as a clash.
                holders[static_cast<std::size_t>(p - 8001)].fetch_sub(1);
                pool.Release(p);
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_FALSE(clash);
}

TEST(SharedViewBitmapTest, LengthAndHeaderAreCheckedBeforeTheBitmapIsRead) {
    QImage picture(5, 3, QImage::Format_BGR888);
    // Three different channel values, so that swapped red and blue would show in the pixel check.
    picture.fill(QColor(10, 20, 30));
    const Bytes bmp = vdl::platform::WriteBmp(picture);
    // The view is 100 bytes longer than the bitmap, as shared memory is larger than the frame in
    // it, so the length has to come from the caller.
    Bytes view(bmp.size() + 100, 0);
    std::copy(bmp.begin(), bmp.end(), view.begin());

    const QImage ok = BitmapFromSharedView(view, static_cast<std::int64_t>(bmp.size()));
    ASSERT_FALSE(ok.isNull());
    EXPECT_EQ(ok.size(), QSize(5, 3));
    EXPECT_EQ(ok.pixelColor(4, 2), QColor(10, 20, 30));

    // One byte more than the view holds, then a negative length, then 20 bytes, too few for a
    // BMP's headers: each gives a null image.
    EXPECT_TRUE(BitmapFromSharedView(view, static_cast<std::int64_t>(view.size()) + 1).isNull());
    EXPECT_TRUE(BitmapFromSharedView(view, -5).isNull());
    EXPECT_TRUE(BitmapFromSharedView(view, 20).isNull());
    // The header says the file is longer than the length the reply gave.
    EXPECT_TRUE(BitmapFromSharedView(view, static_cast<std::int64_t>(bmp.size()) - 1).isNull());
    Bytes bad = view;
    // A BMP file starts with the letters BM. The length is right here, so only the signature can
    // cause the refusal.
    bad[0] = 'X';
    EXPECT_TRUE(BitmapFromSharedView(bad, static_cast<std::int64_t>(bmp.size())).isNull());
}

}  // namespace
