// The pieces of the stream getters that need no peer: the raw-packet buffer, the "HNCV"
// demultiplexer, the input buffer's waits, the addresses, the login cookie and the parameter
// sets put in front of key frames.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/streams/hncvdemux.h"
#include "engine/streams/inputbuffer.h"
#include "engine/streams/parametersets.h"
#include "engine/streams/streamurl.h"
#include "engine/streams/trawframesbuffer.h"
#include "engine/streams/tsanyoh264getter.h"
#include "platform/datetime.h"

namespace vdl::engine {
namespace {

using Bytes = std::vector<std::uint8_t>;
using streams::InputBuffer;
using streams::VideoStream;

Bytes B(const std::string& s) {
    return Bytes(s.begin(), s.end());
}
std::string S(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

// 2024-03-05 14:07:09 local.
double Stamp() {
    return vdl::platform::EncodeDateTime(vdl::platform::LocalDateTime{2024, 3, 5, 14, 7, 9, 0});
}

// ---- trawframesbuffer ------------------------------------------------------------------

TEST(TRawFramesBuffer, RecordsInTheHourFileFraming) {
    trawframesbuffer buffer;
    buffer.AddFrame(B("KEY"), true, Stamp());
    buffer.AddFrame(B("P1"), false, Stamp());
    EXPECT_EQ(S(buffer.GetAll()),
              "--myframekey\rKEY--mytimestamp\r20240305140709--myboundary\r"
              "--myframeord\rP1--mytimestamp\r20240305140709--myboundary\r");
}

TEST(TRawFramesBuffer, KeyFrameEmptiesTheBufferFirst) {
    trawframesbuffer buffer;
    buffer.AddFrame(B("OLD"), false, Stamp());
    buffer.AddFrame(B("K1"), true, Stamp());
    buffer.AddFrame(B("P"), false, Stamp());
    buffer.AddFrame(B("K2"), true, Stamp());
    const std::string all = S(buffer.TakeAll());
    EXPECT_EQ(all.rfind("--myframekey\rK2", 0), 0u) << all;
    EXPECT_EQ(all.find("OLD"), std::string::npos);
    EXPECT_EQ(all.find("K1"), std::string::npos);
    EXPECT_EQ(buffer.Size(), 0u);
}

TEST(TRawFramesBuffer, OverflowEmptiesAndWaitsForTheNextKeyFrame) {
    trawframesbuffer buffer(200);
    buffer.AddFrame(B("K"), true, Stamp());
    const Bytes big(150, 'x');
    buffer.AddFrame(big, false, Stamp());  // 200 bytes would be passed: all goes
    EXPECT_EQ(buffer.Size(), 0u);
    EXPECT_TRUE(buffer.WaitingForKey());
    buffer.AddFrame(B("P"), false, Stamp());  // useless without its key frame
    EXPECT_EQ(buffer.Size(), 0u);
    buffer.AddFrame(B("K2"), true, Stamp());
    EXPECT_FALSE(buffer.WaitingForKey());
    EXPECT_EQ(S(buffer.GetAll()).rfind("--myframekey\rK2", 0), 0u);
    // A key frame that alone is over the cap is not kept either.
    buffer.AddFrame(Bytes(300, 'k'), true, Stamp());
    EXPECT_EQ(buffer.Size(), 0u);
}

// ---- HNCV demultiplexer ------------------------------------------------------------------

Bytes HncvRecord(const std::string& payload, std::uint8_t offset = 100) {
    Bytes r(offset, 0);
    r[0] = 'H';
    r[1] = 'N';
    r[2] = 'C';
    r[3] = 'V';
    r[5] = offset;
    const std::size_t n = payload.size();
    r[93] = static_cast<std::uint8_t>(n >> 16);
    r[94] = static_cast<std::uint8_t>(n >> 8);
    r[95] = static_cast<std::uint8_t>(n);
    r.insert(r.end(), payload.begin(), payload.end());
    return r;
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(HncvDemux, SplitRecordIsTakenWholeOnceTheSecondChunkArrives) {
    const Bytes stream = Join(
        {B("junk before"), HncvRecord(std::string(60, 'a')), HncvRecord(std::string(40, 'b'))});
    const std::size_t cut = 11 + 100 + 30;  // inside the first payload
    Bytes input(stream.begin(), stream.begin() + cut);
    Bytes es;
    streams::DemuxHncv(input, es, 1000);
    EXPECT_TRUE(es.empty());
    EXPECT_EQ(S(input).substr(0, 4), "HNCV") << "bytes before the tag are dropped";
    input.insert(input.end(), stream.begin() + cut, stream.end());
    streams::DemuxHncv(input, es, 1000);
    EXPECT_EQ(S(es), std::string(60, 'a') + std::string(40, 'b'));
    EXPECT_TRUE(input.empty());
}

TEST(HncvDemux, AlwaysMovesOn) {
    struct Case {
        const char* name;
        Bytes input;
        std::string payloads;
    };
    Bytes zero = HncvRecord("");
    zero[5] = 0;  // offset 0, length 0: must still pass the header
    Bytes huge = HncvRecord("");
    huge[93] = 0xFF;  // 16 MB: could never fit the input buffer
    const Case cases[] = {
        {"zero offset and length", Join({zero, zero, HncvRecord("ok"), Bytes(130, 0)}), "ok"},
        {"length beyond any buffer", Join({huge, HncvRecord("ok"), Bytes(130, 0)}), "ok"},
        {"no tag at all", Bytes(5000, 'x'), ""},
    };
    for (const auto& c : cases) {
        Bytes input = c.input;
        Bytes es;
        streams::DemuxHncv(input, es, 1000);
        EXPECT_EQ(S(es), c.payloads) << c.name;
        EXPECT_LE(input.size(), 230u) << c.name;
    }
}

TEST(HncvDemux, TagCutByTheChunkEndIsKept) {
    Bytes input = Join({Bytes(200, 'x'), B("HN")});
    Bytes es;
    streams::DemuxHncv(input, es, 1000);
    const Bytes rest = HncvRecord("payload");
    input.insert(input.end(), rest.begin() + 2, rest.end());
    input.insert(input.end(), 130, 0);
    streams::DemuxHncv(input, es, 1000);
    EXPECT_EQ(S(es), "payload");
}

// ---- Input buffer --------------------------------------------------------------------------

TEST(InputBufferWaits, ReadWaitsForDataAndEndsOnStopOrEnd) {
    InputBuffer buffer;
    std::uint8_t out[8];
    std::size_t n = 0;
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        buffer.Append(B("abcdefghij"));
    });
    // An empty buffer is not "no data": the read waits for the bytes.
    EXPECT_EQ(buffer.Read(out, n), InputBuffer::ReadResult::kData);
    writer.join();
    EXPECT_EQ(n, 8u);
    EXPECT_EQ(buffer.Read(out, n), InputBuffer::ReadResult::kData);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(buffer.Size(), 0u) << "the whole buffer handed over leaves it empty";

    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        buffer.Stop();
    });
    EXPECT_EQ(buffer.Read(out, n), InputBuffer::ReadResult::kStopped);
    stopper.join();

    buffer.Clear();
    buffer.Append(B("xy"));
    buffer.MarkEnded();
    EXPECT_EQ(buffer.Read(out, n), InputBuffer::ReadResult::kData);
    EXPECT_EQ(buffer.Read(out, n), InputBuffer::ReadResult::kEnd);
}

TEST(InputBufferWaits, BackPressureHoldsTheWriterUntilReadOrStopped) {
    InputBuffer buffer;
    buffer.Append(Bytes(InputBuffer::kHighWater + 1, 1));
    std::atomic<bool> appended{false};
    std::thread writer([&] {
        buffer.Append(B("more"));
        appended = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(appended.load());
    std::vector<std::uint8_t> out(4096);
    std::size_t n = 0;
    buffer.Read(out, n);
    writer.join();
    EXPECT_TRUE(appended.load());

    buffer.Append(Bytes(InputBuffer::kHighWater, 1));
    std::thread blocked([&] { EXPECT_FALSE(buffer.Append(B("dropped"))); });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    buffer.Stop();
    blocked.join();
}

// ---- Addresses and login -------------------------------------------------------------------

TEST(StreamAddresses, CredentialsArePercentEncoded) {
    EXPECT_EQ(streams::StreamUrl("rtsp://", "cam:554", "live", "admin", "p@ss:w/rd%"),
              "rtsp://admin:p%40ss%3Aw%2Frd%25@cam:554/live");
    EXPECT_EQ(streams::StreamUrl("rtsp://", "cam", "/live", "", ""), "rtsp://cam/live");
    EXPECT_EQ(streams::StreamUrl("http://", "cam", "", "", ""), "http://cam/");
}

TEST(StreamAddresses, PlayerPortFromTheAddress) {
    struct Case {
        const char* address;
        const char* url;
    };
    const Case cases[] = {
        {"10.0.0.5:8081", "http://10.0.0.5:8081/video.asf"},
        {"10.0.0.5", "http://10.0.0.5:80/video.asf"},
        {"10.0.0.5:web", "http://10.0.0.5:80/video.asf"},
        {"10.0.0.5:99999", "http://10.0.0.5:80/video.asf"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(streams::AsfStreamUrl(c.address, "video.asf", "", ""), c.url) << c.address;
    }
}

TEST(SanyoLogin, CookieFromSetCookie) {
    EXPECT_EQ(tsanyoh264getter::CookieFromHeader("id=42; path=/"), "Cookie: id=42");
    // A cookie without attributes is still the session's cookie.
    EXPECT_EQ(tsanyoh264getter::CookieFromHeader("id=42"), "Cookie: id=42");
    EXPECT_EQ(tsanyoh264getter::CookieFromHeader(""), "");
    EXPECT_EQ(tsanyoh264getter::CookieFromHeader("; path=/"), "");
}

// ---- Parameter sets in front of key frames ---------------------------------------------

const Bytes kSps = {0, 0, 0, 1, 0x67, 0x42, 0xc0, 0x15};
const Bytes kPps = {0, 0, 0, 1, 0x68, 0xcb, 0x8c};
const Bytes kIdr = {0, 0, 0, 1, 0x09, 0x10, 0, 0, 0, 1, 0x65, 0x88, 0x84};

TEST(ParameterSets, PutInFrontOfKeyFramesThatLackThem) {
    VideoStream h264;
    h264.codec = VideoStream::Codec::kH264;
    h264.extradata = Join({kSps, kPps});
    EXPECT_EQ(streams::SetupPrefix(h264, kIdr), Join({kSps, kPps, kIdr}));
    // A key frame that has its own set is recorded as it came.
    EXPECT_TRUE(streams::SetupPrefix(h264, Join({kSps, kPps, kIdr})).empty());

    // The same sets as an "avcC" record.
    VideoStream avcc = h264;
    avcc.extradata = {1,    0x42, 0xc0, 0x15, 0xff, 0xe1, 0,    4,    0x67,
                      0x42, 0xc0, 0x15, 1,    0,    3,    0x68, 0xcb, 0x8c};
    EXPECT_EQ(streams::SetupPrefix(avcc, kIdr), Join({kSps, kPps, kIdr}));
    // A damaged record gives nothing rather than garbage.
    avcc.extradata.resize(10);
    EXPECT_TRUE(streams::SetupPrefix(avcc, kIdr).empty());

    VideoStream none = h264;
    none.extradata.clear();
    EXPECT_TRUE(streams::SetupPrefix(none, kIdr).empty());

    VideoStream mpeg4;
    mpeg4.codec = VideoStream::Codec::kMpeg4;
    mpeg4.extradata = {0, 0, 1, 0xB0, 1, 0, 0, 1, 0x20, 0x08};
    const Bytes vop = {0, 0, 1, 0xB6, 0x10};
    EXPECT_EQ(streams::SetupPrefix(mpeg4, vop), Join({mpeg4.extradata, vop}));
    EXPECT_TRUE(streams::SetupPrefix(mpeg4, Join({mpeg4.extradata, vop})).empty());
}

}  // namespace
}  // namespace vdl::engine
