// Cutting a connection's bytes into requests.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "remote/requestreassembler.h"

namespace vdl::remote {
namespace {

// Feeds byte streams to the two reassemblers in awkward pieces and checks that whole requests come
// out, that partial ones wait, and that bad data closes the connection. FeedCut does the shared
// work: it feeds one piece, then calls Next until it stops returning kRequest, just as a
// connection's read loop would. The binary tests build their streams from 152-byte records whose
// first four bytes hold the command code; the HTTP tests use plain request heads ending in a blank
// line.
std::string Record(std::int32_t code, char fill = 0) {
    std::string r(152, fill);
    std::memcpy(r.data(), &code, 4);
    return r;
}

// The span only borrows the string's bytes, so the string must live until the call that reads the
// span has returned.
std::span<const std::uint8_t> Span(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Feeds stream in pieces cut at the positions given and collects what comes out.
template <class R>
std::vector<std::string> FeedCut(const std::string& stream, std::vector<std::size_t> cuts,
                                 bool& closed) {
    R r;
    std::vector<std::string> out;
    closed = false;
    // The end of the stream is the last cut, so an empty list feeds everything at once. Cuts must
    // ascend and stay within the stream, since each length is cut - pos in unsigned arithmetic.
    cuts.push_back(stream.size());
    std::size_t pos = 0;
    for (std::size_t cut : cuts) {
        // The substring dies at the end of this statement, so the reassembler cannot rely on the
        // span afterwards.
        r.Feed(Span(stream.substr(pos, cut - pos)));
        pos = cut;
        std::string req;
        Cut c;
        while ((c = r.Next(req)) == Cut::kRequest) out.push_back(req);
        if (c == Cut::kClose) {
            closed = true;
            break;
        }
    }
    return out;
}

TEST(BinaryReassembler, TwoRecordsSplitAtEveryByteOrGluedComeOutWhole) {
    const std::string stream = Record(734, 'a') + Record(731, 'b');
    // Split 0 and split 304 each give one empty piece and one holding both records, which covers
    // the glued case.
    for (std::size_t split = 0; split <= stream.size(); ++split) {
        bool closed = false;
        const auto out = FeedCut<BinaryReassembler>(stream, {split}, closed);
        ASSERT_EQ(out.size(), 2u) << split;
        EXPECT_EQ(out[0], Record(734, 'a'));
        EXPECT_EQ(out[1], Record(731, 'b'));
        EXPECT_FALSE(closed);
    }
}

TEST(BinaryReassembler, OneByteMoreWaitsForTheNextRecord) {
    BinaryReassembler r;
    // 152 + 1 bytes: the first Next takes the record, and the odd byte stays behind as the single
    // pending one.
    const std::string stream = Record(734) + std::string(1, '\xDE');
    r.Feed(Span(stream));
    std::string req;
    EXPECT_EQ(r.Next(req), Cut::kRequest);
    EXPECT_EQ(req, Record(734));
    EXPECT_EQ(r.Next(req), Cut::kNeedMore);
    EXPECT_EQ(r.Pending(), 1u);
}

TEST(BinaryReassembler, OkOrABadCodeAtABoundaryCloses) {
    struct Case {
        const char* name;
        std::string stream;
        std::size_t served;
    } cases[] = {
        {"OK alone", "OK", 0},
        {"OK after a record", Record(734) + "OK", 1},
        {"OK split over two reads", Record(734) + "O", 1},
        {"code below the range", Record(699), 0},
        {"code above the range", Record(746), 0},
        {"bad code after a good record", Record(745) + Record(0), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool closed = false;
        const auto out = FeedCut<BinaryReassembler>(c.stream, {}, closed);
        EXPECT_EQ(out.size(), c.served);
        // "O" alone still waits: it may be the start of "OK".
        EXPECT_EQ(closed, std::string(c.name) != "OK split over two reads");
    }
    // Cutting at 153 delivers the record with "O" first and "K" alone second, so the close must
    // come from a word joined across two reads.
    bool closed = false;
    FeedCut<BinaryReassembler>(Record(734) + "OK", {153}, closed);
    EXPECT_TRUE(closed);
}

TEST(HttpReassembler, RequestsSplitAtEveryByteOrGluedComeOutWhole) {
    const std::string a = "GET /kmi_ping?tag=1& HTTP/1.1\r\nHost: x\r\n\r\n";
    const std::string b = "GET /kmi_ping?tag=2& HTTP/1.1\r\n\r\n";
    for (std::size_t split = 0; split <= a.size() + b.size(); ++split) {
        bool closed = false;
        const auto out = FeedCut<HttpReassembler>(a + b, {split}, closed);
        ASSERT_EQ(out.size(), 2u) << split;
        EXPECT_EQ(out[0], a);
        EXPECT_EQ(out[1], b);
        EXPECT_FALSE(closed);
    }
}

TEST(HttpReassembler, EightKibWithoutABlankLineCloses) {
    bool closed = false;
    const std::string line = "GET /kmi_ping?tag=1& HTTP/1.1\r\n";
    // No blank line ever arrives: 31 + 9216 = 9247 bytes come as pieces of 100, 3900 and 5247.
    std::string junk = line + std::string(9 * 1024, 'x');
    EXPECT_TRUE(FeedCut<HttpReassembler>(junk, {100, 4000}, closed).empty());
    EXPECT_TRUE(closed);
    // Just under the limit still waits for the blank line.
    HttpReassembler r;
    // One byte below kMaxHead pins the limit from the waiting side.
    r.Feed(Span(std::string(HttpReassembler::kMaxHead - 1, 'x')));
    std::string req;
    EXPECT_EQ(r.Next(req), Cut::kNeedMore);
}

TEST(HttpWantsClose, KeepAliveRules) {
    struct Case {
        const char* head;
        bool close;
    } cases[] = {
        {"GET /kmi_ping?a=1& HTTP/1.1\r\nHost: x\r\n\r\n", false},
        {"GET /kmi_ping?a=1& HTTP/1.1\r\nConnection: close\r\n\r\n", true},
        {"GET /kmi_ping?a=1& HTTP/1.1\r\nconnection:Close\r\n\r\n", true},
        {"GET /kmi_ping?a=1& HTTP/1.0\r\nHost: x\r\n\r\n", true},
        {"GET /kmi_ping?a=1& HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", false},
    };
    for (const auto& c : cases) EXPECT_EQ(HttpWantsClose(c.head), c.close) << c.head;
}

}  // namespace
}  // namespace vdl::remote
