#include "recordings/format/fmpgrecordparser.h"

#include <algorithm>
#include <string_view>

#include "recordings/format/stamps.h"

namespace vdl::rec {

namespace {

constexpr std::string_view kFrame = "--myframe";  // "--myframekey" / "--myframeord"
constexpr std::string_view kKey = "--myframekey";
constexpr std::string_view kOrd = "--myframeord";
constexpr std::string_view kStamp = "--mytimestamp";
constexpr std::string_view kBoundary = "--myboundary";
constexpr std::size_t kMarker = 12;              // both frame markers
constexpr std::size_t kStampPart = 13 + 1 + 14;  // marker, CR, digits

std::size_t Find(std::span<const std::uint8_t> hay, std::string_view needle, std::size_t from) {
    if (from >= hay.size()) return std::string_view::npos;
    const auto it = std::search(hay.begin() + static_cast<std::ptrdiff_t>(from), hay.end(),
                                needle.begin(), needle.end());
    return it == hay.end() ? std::string_view::npos : static_cast<std::size_t>(it - hay.begin());
}

bool At(std::span<const std::uint8_t> hay, std::size_t pos, std::string_view what) {
    return pos + what.size() <= hay.size() &&
           std::equal(what.begin(), what.end(), hay.begin() + static_cast<std::ptrdiff_t>(pos));
}

}  // namespace

void FmpgRecordParser::Restart(std::int64_t offset, bool key_only) {
    buf_.clear();
    head_ = 0;
    base_ = offset;
    key_only_ = key_only;
}

void FmpgRecordParser::Feed(std::span<const std::uint8_t> bytes) {
    Compact();
    buf_.insert(buf_.end(), bytes.begin(), bytes.end());
}

void FmpgRecordParser::Drop(std::size_t n) {
    head_ = std::min(buf_.size(), head_ + n);
}

void FmpgRecordParser::Compact() {
    if (head_ == 0) return;
    buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(head_));
    base_ += static_cast<std::int64_t>(head_);
    head_ = 0;
}

std::optional<FmpgRecord> FmpgRecordParser::Next() {
    for (;;) {
        const std::span<const std::uint8_t> all(buf_);
        // The next frame marker; what lies before it is junk (or a record not wanted).
        std::size_t m = Find(all, key_only_ ? kKey : kFrame, head_);
        if (m == std::string_view::npos) {
            // Keep a tail that may be the start of a marker cut by the block's end.
            const std::size_t keep = std::min(buf_.size() - head_, kMarker - 1);
            Drop(buf_.size() - head_ - keep);
            return std::nullopt;
        }
        Drop(m - head_);
        if (m + kMarker > buf_.size()) return std::nullopt;
        const bool key = At(all, m, kKey);
        if (!key && !At(all, m, kOrd)) {  // "--myframe" and something else
            Drop(kFrame.size());
            continue;
        }
        const std::size_t packet_at = m + kMarker + 1;  // marker and its CR
        const std::size_t s = Find(all, kStamp, std::min(packet_at, all.size()));
        if (s == std::string_view::npos) {
            if (buf_.size() - head_ > kMaxRecord) Drop(buf_.size() - head_);  // never closes
            return std::nullopt;
        }
        // A record whose packet holds the next frame marker lost its own stamp: skip to that
        // marker rather than glue two packets together.
        const std::size_t next = Find(all.first(s), kFrame, m + kMarker);
        if (next != std::string_view::npos) {
            Drop(next - head_);
            continue;
        }
        if (s + kStampPart > buf_.size()) return std::nullopt;
        FmpgRecord r;
        r.key = key;
        r.offset = base_ + static_cast<std::int64_t>(m);
        r.packet.assign(all.begin() + static_cast<std::ptrdiff_t>(std::min(packet_at, s)),
                        all.begin() + static_cast<std::ptrdiff_t>(s));
        const std::string_view digits(reinterpret_cast<const char*>(buf_.data()) + s + 14, 14);
        r.time = ParseTimestamp(digits);
        std::size_t end = s + kStampPart;
        if (At(all, end, kBoundary)) {
            end += kBoundary.size();
            if (end < buf_.size() && buf_[end] == '\r') ++end;
        }
        Drop(end - head_);
        r.end = Position();
        key_only_ = false;
        return r;
    }
}

}  // namespace vdl::rec
