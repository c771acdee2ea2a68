// Records of an encoded-video file cut out of blocks of any size.
#include "recordings/format/fmpgrecordparser.h"

#include <gtest/gtest.h>

#include <string>

#include "recordings/format/stamps.h"

namespace {

using vdl::rec::FmpgRecordParser;

// No length is stored with the packet, so the parser has to find its end from the marker that
// follows. Markers end in a carriage return alone.
std::string Record(bool key, const std::string& packet, const std::string& stamp) {
    return std::string(key ? "--myframekey\r" : "--myframeord\r") + packet + "--mytimestamp\r" +
           stamp + "--myboundary\r";
}

struct Got {
    std::vector<std::string> packets;
    std::vector<double> times;
    std::vector<std::int64_t> offsets;
};

Got Parse(const std::string& file, std::size_t block, bool key_only) {
    FmpgRecordParser p;
    p.Restart(0, key_only);
    Got g;
    for (std::size_t at = 0; at < file.size(); at += block) {
        const auto piece = file.substr(at, block);
        p.Feed({reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size()});
        // One block can complete several records, so Next is drained before more bytes are fed.
        while (auto r = p.Next()) {
            g.packets.emplace_back(r->packet.begin(), r->packet.end());
            g.times.push_back(r->time);
            g.offsets.push_back(r->offset);
        }
    }
    return g;
}

TEST(FmpgRecordParserTest, RecordsFromTheFirstKeyFrameWhateverTheBlockSize) {
    const std::string a = Record(false, "ord0", "20120305090001");
    // The explicit length 7 keeps the leading zero bytes, which would otherwise end the C string
    // at once.
    const std::string b = Record(true, std::string("\x00\x00\x01\x65key", 7), "20120305090002");
    const std::string c = Record(false, "ord2", "20120305090003");
    // Junk first, and a last record cut off while it was being written.
    const std::string file = "xx--my" + a + b + c + "--myframeord\rhalf--mytimest";
    for (std::size_t block : {1u, 5u, 13u, 4096u}) {
        SCOPED_TRACE(block);
        const Got keyed = Parse(file, block, true);
        ASSERT_EQ(keyed.packets.size(), 2u);
        EXPECT_EQ(keyed.packets[0], std::string("\x00\x00\x01\x65key", 7));
        EXPECT_EQ(keyed.packets[1], "ord2");
        EXPECT_EQ(keyed.times[1], vdl::rec::ParseTimestamp("20120305090003"));
        // Record a takes 58 bytes, so the key record starts at 6 + 58 = 64: offsets count from the
        // file's start, skipped bytes included.
        EXPECT_EQ(keyed.offsets[0], static_cast<std::int64_t>(6 + a.size()));
        EXPECT_EQ(Parse(file, block, false).packets.size(), 3u);
    }
}

TEST(FmpgRecordParserTest, ARecordThatLostItsStampDoesNotSwallowTheNext) {
    // The broken record takes 19 bytes (13 of marker, 6 of packet), so blocks of 7 cut the good
    // record's marker after 2 bytes and again after 9.
    const std::string file = "--myframekey\rbroken" + Record(true, "good", "20120305090002");
    const Got g = Parse(file, 7, false);
    ASSERT_EQ(g.packets.size(), 1u);
    EXPECT_EQ(g.packets[0], "good");
}

}  // namespace
