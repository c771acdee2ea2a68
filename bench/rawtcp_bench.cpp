// Throughput of the raw camera protocols' byte handling, in bytes per second, with the
// pictures arriving in network-sized chunks and the frame road doing nothing.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/rawtcp/ctrlprotocol.h"
#include "engine/rawtcp/imghdrprotocol.h"
#include "engine/rawtcp/lengthprotocol.h"
#include "testing/quietprotocolhost.h"

namespace {

using namespace vdl::engine::rawtcp;

class NullHost final : public vdl::testing::QuietProtocolHost {
  public:
    // Counts the call and does nothing else, so no frame work is added to the protocol's own time.
    void AnalyseJpegFrame() override { ++pictures; }
    std::int64_t pictures = 0;
};

// A picture-like payload of `size` bytes: entropy-coded data has a 0xFF now and then.
std::string Picture(std::size_t size) {
    // JPEG start and APP0 markers. With the end marker added last, the result is exactly `size`
    // bytes; size must be at least 2, since size - 2 is unsigned and would wrap.
    std::string p = "\xFF\xD8\xFF\xE0";
    std::uint32_t x = 12345;
    while (p.size() < size - 2) {
        x = x * 1103515245u + 12345u;
        const char c = static_cast<char>(x >> 24);
        p += c;
        // A 0xFF in the data needs a zero after it, or it could read as a marker. The pair can
        // pass the limit by one byte, which the resize cuts off.
        if (c == '\xFF') p += '\0';
    }
    p.resize(size - 2);
    return p + "\xFF\xD9";
}

constexpr std::size_t kChunk = 1460;
constexpr std::size_t kPictureSize = 60000;

void Feed(const std::string& bytes, auto&& data_in) {
    for (std::size_t i = 0; i < bytes.size(); i += kChunk) {
        // substr shortens the last piece: the 60,032 bytes of BM_ImgHdr go as 41 full chunks and
        // one of 172.
        data_in(std::string_view(bytes).substr(i, kChunk));
    }
}

void BM_ImgHdr(benchmark::State& state) {
    const std::string pic = Picture(kPictureSize);
    char len[16];
    std::snprintf(len, sizeof len, "%08zu", pic.size());
    // The header is 7 + 17 + 8 = 32 bytes, ending in the size as eight digits, 00060000.
    const std::string bytes = "IMG_HDR" + std::string(17, ' ') + len + pic;
    NullHost host;
    ImgHdrProtocol p(host, "u", "p");
    p.Start();
    // Sent once, before timing. The same protocol object then takes every pass, so `bytes` must
    // hold complete messages.
    p.DataIn("0121");
    p.DataIn("0301");
    for (auto _ : state) Feed(bytes, [&](std::string_view c) { p.DataIn(c); });
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_ImgHdr);

void BM_CtrlStream(benchmark::State& state) {
    const std::string pic = Picture(kPictureSize);
    std::string frme = "FRME\x01\x02\x03\x04";
    frme += '\0';
    // Low byte first: 60,000 is 0xEA60, sent as 60 EA 00 00.
    for (int i = 0; i < 4; ++i) frme += static_cast<char>((pic.size() >> (8 * i)) & 0xFF);
    const std::string bytes = frme + pic + "CTRLS\x02\x01\x02\xFF";
    NullHost host;
    CtrlProtocol p(host, "u", "p", 1, 1);
    p.Start();
    p.DataIn(std::string("CTRL[\x01\x01\xFF", 8));
    for (auto _ : state) Feed(bytes, [&](std::string_view c) { p.DataIn(c); });
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_CtrlStream);

void BM_Length(benchmark::State& state) {
    const std::string pic = Picture(60000);
    std::string bytes;
    // High byte first here, EA 60. Two bytes hold at most 65,535, which limits the picture size.
    bytes += static_cast<char>(pic.size() >> 8);
    bytes += static_cast<char>(pic.size() & 0xFF);
    bytes += "~~";
    bytes += pic;
    NullHost host;
    LengthProtocol p(host);
    p.Start();
    for (auto _ : state) Feed(bytes, [&](std::string_view c) { p.DataIn(c); });
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_Length);

}  // namespace

BENCHMARK_MAIN();
