#pragma once
// A ProtocolHost for the raw protocols' fuzz targets: keeps the pictures and whether the
// connection was closed or given up, and checks that nothing handed on is ever larger than a
// picture may be.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/http/pushframecutter.h"
#include "testing/quietprotocolhost.h"

namespace vdl::engine::rawtcp::fuzz {

class FuzzHost final : public vdl::testing::QuietProtocolHost {
  public:
    void Send(std::string_view bytes) override { sent += bytes; }
    void Disconnect() override { closed = true; }
    void SetGiveUp() override { give_up = true; }
    void AnalyseJpegFrame() override {
        // A picture may carry at most one chunk of extra bytes after its announced end.
        if (frame.size() > 2 * vdl::engine::http::kMaxFrameBytes + (1 << 16)) std::abort();
        frames.emplace_back(frame.begin(), frame.end());
    }

    bool closed = false;
    bool give_up = false;
    std::string sent;
    std::vector<std::string> frames;
};

// Cuts the input into chunks whose sizes follow from `step`, calling feed for each.
template <typename Feed>
void InChunks(std::string_view data, std::size_t step, Feed feed) {
    std::size_t pos = 0;
    std::size_t n = 0;
    while (pos < data.size()) {
        const std::size_t len = step == 0 ? data.size() : 1 + (step * (n++ + 1)) % 29;
        feed(data.substr(pos, len));
        pos += len;
    }
}

}  // namespace vdl::engine::rawtcp::fuzz
