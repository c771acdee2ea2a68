// Telling a whole access unit from a part of one, and cutting joined parts into units again,
// on H.264 that ffmpeg makes with an access unit delimiter in front of each unit.
#include "engine/streams/unitcheck.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "engine/streams/unitsplit.h"
#include "testing/peerprocess.h"
#include "testing/temphome.h"

namespace vdl::engine::streams {
namespace {

using Bytes = std::vector<std::uint8_t>;
using vdl::testing::PeerProcess;

// The access units of 640x480 H.264, one key frame then P frames, each unit `slices` slices.
std::vector<Bytes> Units(const std::filesystem::path& dir, int slices) {
    const auto file = dir / ("clip" + std::to_string(slices) + ".h264");
    PeerProcess("ffmpeg",
                {"-y", "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=640x480:rate=10",
                 "-frames:v", "8", "-c:v", "libx264", "-preset", "ultrafast", "-bf", "0",
                 "-x264opts", "aud=1:slices=" + std::to_string(slices), file.string()},
                {.output = PeerProcess::Output::kCapture})
        .ReadAll();
    std::ifstream in(file, std::ios::binary);
    const Bytes all{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::uint8_t aud[] = {0, 0, 0, 1, 9};
    std::vector<std::size_t> starts;
    for (std::size_t at = 0; at + 5 <= all.size(); ++at) {
        if (std::memcmp(all.data() + at, aud, 5) == 0) starts.push_back(at);
    }
    starts.push_back(all.size());
    std::vector<Bytes> units;
    for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
        units.emplace_back(all.begin() + static_cast<std::ptrdiff_t>(starts[i]),
                           all.begin() + static_cast<std::ptrdiff_t>(starts[i + 1]));
    }
    return units;
}

vdl::platform::av::PacketPtr Packet(const Bytes& bytes, bool key) {
    vdl::platform::av::PacketPtr p(av_packet_alloc());
    EXPECT_EQ(av_new_packet(p.get(), static_cast<int>(bytes.size())), 0);
    std::memcpy(p->data, bytes.data(), bytes.size());
    if (key) p->flags |= AV_PKT_FLAG_KEY;
    return p;
}

// Where the unit's last NAL unit begins (a cut there leaves whole slices but not all).
std::size_t LastNalStart(const Bytes& unit) {
    for (std::size_t at = unit.size() - 4; at > 0; --at) {
        if (unit[at] == 0 && unit[at + 1] == 0 && unit[at + 2] == 1) {
            return at > 0 && unit[at - 1] == 0 ? at - 1 : at;
        }
    }
    return 0;
}

class UnitCheckTest : public vdl::testing::TempHome {};

TEST_F(UnitCheckTest, OnlyAWholeUnitIsWhole) {
    const auto one = Units(Temp(), 1);
    const auto four = Units(Temp(), 4);
    ASSERT_EQ(one.size(), 8u);
    ASSERT_EQ(four.size(), 8u);
    AVCodecParameters par{};
    par.codec_type = AVMEDIA_TYPE_VIDEO;
    par.codec_id = AV_CODEC_ID_H264;
    struct Case {
        const char* what;
        const std::vector<Bytes>* units;
        std::size_t unit;
        std::size_t keep;  // bytes kept of the unit
        bool whole;
    };
    const auto& p1 = one[5];
    const auto& p4 = four[5];
    const Case cases[] = {
        {"key frame", &one, 0, one[0].size(), true},
        {"half a key frame", &one, 0, one[0].size() / 2, false},
        {"P frame", &one, 5, p1.size(), true},
        {"half a P frame", &one, 5, p1.size() / 2, false},
        {"a P frame but its last byte", &one, 5, p1.size() - 1, false},
        {"only the delimiter of a P frame", &one, 5, 6, false},
        {"P frame of four slices", &four, 5, p4.size(), true},
        {"three of its four slices", &four, 5, LastNalStart(p4), false},
    };
    for (const Case& c : cases) {
        UnitCheck check(par);
        check.KeyFrame(*Packet((*c.units)[0], true));
        const Bytes& unit = (*c.units)[c.unit];
        const Bytes part(unit.begin(), unit.begin() + static_cast<std::ptrdiff_t>(c.keep));
        EXPECT_EQ(check.Whole(*Packet(part, c.unit == 0)), c.whole) << c.what;
    }
}

// A unit's first part, then its rest with the next unit: cut again, the two units as they were.
TEST_F(UnitCheckTest, JoinedPartsAreCutIntoTheUnits) {
    const auto units = Units(Temp(), 1);
    ASSERT_EQ(units.size(), 8u);
    for (const std::size_t first : {std::size_t{0}, std::size_t{3}}) {
        Bytes joined = units[first];
        joined.insert(joined.end(), units[first + 1].begin(), units[first + 1].end());
        const auto cut = SplitUnits(AV_CODEC_ID_H264, joined);
        ASSERT_EQ(cut.size(), 2u) << first;
        for (std::size_t i = 0; i < 2; ++i) {
            const Bytes got(cut[i]->data, cut[i]->data + cut[i]->size);
            EXPECT_EQ(got, units[first + i]) << first << " " << i;
            EXPECT_EQ((cut[i]->flags & AV_PKT_FLAG_KEY) != 0, first + i == 0) << first << " " << i;
        }
    }
}

}  // namespace
}  // namespace vdl::engine::streams
