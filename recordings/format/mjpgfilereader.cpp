#include "recordings/format/mjpgfilereader.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string_view>

#include "recordings/format/stamps.h"

namespace vdl::rec {
namespace {

// Reads are bigger than the historical 4096-byte blocks; positions are logical, so nothing
// outside sees the difference.
constexpr std::size_t kBlock = 64 * 1024;

constexpr std::string_view kJpegStart("\xFF\xD8\xFF", 3);
constexpr std::string_view kBoundary("--myboundary");
constexpr std::string_view kStampMarker("--mytimestamp");
// Marker, its carriage return, 14 digits.
constexpr std::size_t kStampDigitsAt = kStampMarker.size() + 1;
constexpr std::size_t kStampRecord = kStampDigitsAt + 14;

constexpr double kSpreadDays = 10.0 / 86'400'000.0;  // 10 ms

std::size_t Find(const std::vector<std::uint8_t>& buf, std::size_t from, std::size_t to,
                 std::string_view what) {
    if (to > buf.size() || from >= to || to - from < what.size()) return std::string_view::npos;
    const void* hit = ::memmem(buf.data() + from, to - from, what.data(), what.size());
    if (!hit) return std::string_view::npos;
    return static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - buf.data());
}

// The last occurrence that starts in [from, to - what.size()].
std::size_t FindLast(const std::uint8_t* data, std::size_t from, std::size_t to,
                     std::string_view what) {
    if (to < from || to - from < what.size()) return std::string_view::npos;
    for (std::size_t i = to - what.size() + 1; i-- > from;) {
        if (data[i] == static_cast<std::uint8_t>(what[0]) &&
            std::memcmp(data + i, what.data(), what.size()) == 0) {
            return i;
        }
    }
    return std::string_view::npos;
}

std::int32_t RoundHalfEven(double v) {
    const double r = std::nearbyint(v);  // the default rounding mode: halves to even
    if (!(r > INT32_MIN)) return INT32_MIN;
    if (!(r < INT32_MAX)) return INT32_MAX;
    return static_cast<std::int32_t>(r);
}

}  // namespace

MjpgFileReader::MjpgFileReader(const std::filesystem::path& name, PumpCallback /*pump*/,
                               RunInThreadCallback /*run_in_thread*/)
    : file_(name), block_(kBlock) {}

std::int64_t MjpgFileReader::GetSize() {
    return file_.GetSize64();
}

std::int64_t MjpgFileReader::LogicalPosition() const {
    return file_.GetPosition64() - static_cast<std::int64_t>(Pending());
}

std::int64_t MjpgFileReader::GetPosition() {
    return LogicalPosition();
}

bool MjpgFileReader::Fill() {
    const std::size_t n = file_.Read(block_);
    if (n == 0) return false;
    // Consumed bytes are let go in bulk, not per frame.
    if (head_ > 0 && head_ >= buf_.size() / 2) {
        buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(head_));
        boundary_from_ -= std::min(boundary_from_, head_);
        head_ = 0;
    }
    buf_.insert(buf_.end(), block_.begin(), block_.begin() + static_cast<std::ptrdiff_t>(n));
    return true;
}

void MjpgFileReader::Restart(std::int64_t position) {
    file_.SetPosition64(position);
    buf_.clear();
    head_ = 0;
    boundary_from_ = 0;
}

double MjpgFileReader::TimeOf(std::string_view stamp) {
    const double parsed = ParseTimestamp(stamp);
    double time = parsed;
    // Frames that share a second are spread 10 ms apart so they keep their order in time.
    // A stamp that does not parse stays "no time".
    if (parsed != 0 && last_time_ != 0 && SameTimestamp(stamp, last_stamp_)) {
        time = last_time_ + kSpreadDays;
    }
    last_stamp_.assign(stamp);
    last_time_ = time;
    return time;
}

void MjpgFileReader::CountFrame() {
    ++frame_;
    if (estimate_ > 0 && frame_ > estimate_) frame_ = estimate_;
}

void MjpgFileReader::Remember() {
    history_[history_next_] = StampState{LogicalPosition(), last_stamp_, last_time_};
    history_next_ = (history_next_ + 1) % history_.size();
}

bool MjpgFileReader::CutFrame(JpegPicture& picture, double& time) {
    const std::size_t end = buf_.size();
    const std::size_t start = Find(buf_, head_, end, kJpegStart);
    if (start == std::string_view::npos) {
        // Nothing here can begin a picture except the last two bytes.
        head_ = std::max(head_, end - std::min(end, kJpegStart.size() - 1));
        return false;
    }
    head_ = start;
    const std::size_t boundary = Find(buf_, std::max(start, boundary_from_), end, kBoundary);
    if (boundary == std::string_view::npos) {
        boundary_from_ = std::max(start, end - std::min(end, kBoundary.size() - 1));
        return false;
    }

    // The stamp sits between the picture and the boundary; a record without one has no time
    // (a later record's stamp is not borrowed).
    std::size_t picture_end = boundary;
    time = 0;
    const std::size_t stamp = FindLast(buf_.data(), start, boundary, kStampMarker);
    if (stamp != std::string_view::npos) {
        picture_end = stamp;
        const std::size_t digits = std::min(stamp + kStampDigitsAt, boundary);
        const std::size_t digits_end = std::min(stamp + kStampRecord, boundary);
        time = TimeOf(std::string_view(reinterpret_cast<const char*>(buf_.data()) + digits,
                                       digits_end - digits));
    }
    picture.assign(buf_.begin() + static_cast<std::ptrdiff_t>(start),
                   buf_.begin() + static_cast<std::ptrdiff_t>(picture_end));

    if (estimate_ == -1) {
        const double chunk = static_cast<double>(boundary - start);
        estimate_ = std::max(1, RoundHalfEven(static_cast<double>(file_.GetSize64()) / chunk));
    }
    // The boundary's first character goes with the frame, as it always has: positions after a
    // frame point just past it.
    head_ = boundary + 1;
    boundary_from_ = head_;
    return true;
}

std::optional<JpegPicture> MjpgFileReader::ReadFrame(double& time) {
    time = 0;
    JpegPicture picture;
    for (;;) {
        if (CutFrame(picture, time)) {
            CountFrame();
            Remember();
            return picture;
        }
        if (Pending() > kMaxPending) {
            // A picture start without an end in sight: let it go and look for the next one.
            head_ = buf_.size();
            boundary_from_ = head_;
        }
        if (!Fill()) return std::nullopt;
    }
}

bool MjpgFileReader::ReadTimestamp(double& time) {
    time = 0;
    for (;;) {
        const std::size_t end = buf_.size();
        const std::size_t marker = Find(buf_, head_, end, kStampMarker);
        if (marker == std::string_view::npos) {
            head_ = std::max(head_, end - std::min(end, kStampMarker.size() - 1));
        } else {
            head_ = marker;
            if (end - marker >= kStampRecord) {
                time = TimeOf(std::string_view(
                    reinterpret_cast<const char*>(buf_.data()) + marker + kStampDigitsAt, 14));
                head_ = marker + kStampDigitsAt + 1;
                boundary_from_ = std::max(boundary_from_, head_);
                CountFrame();
                Remember();
                return true;
            }
        }
        if (!Fill()) return false;
    }
}

void MjpgFileReader::SkipFrame() {
    double time = 0;
    ReadFrame(time);
}

std::optional<std::int64_t> MjpgFileReader::FindBoundaryBefore(std::int64_t limit) {
    // Backwards over the file in blocks that overlap by a marker's length.
    const auto size = file_.GetSize64();
    const auto len = static_cast<std::int64_t>(kBoundary.size());
    std::int64_t hi = std::min(size, limit + len - 1);
    std::vector<std::uint8_t> window;
    while (hi >= len && limit > 0) {
        const std::int64_t lo = std::max<std::int64_t>(0, hi - static_cast<std::int64_t>(kBlock));
        window.resize(static_cast<std::size_t>(hi - lo));
        const std::size_t got = file_.ReadAt(lo, window);
        if (got != window.size()) return std::nullopt;
        const std::size_t last_start = static_cast<std::size_t>(std::min(limit, hi) - lo);
        const std::size_t hit =
            FindLast(window.data(), 0, std::min(window.size(), last_start + kBoundary.size() - 1),
                     kBoundary);
        if (hit != std::string_view::npos) return lo + static_cast<std::int64_t>(hit);
        if (lo == 0) break;
        hi = lo + len - 1;
    }
    return std::nullopt;
}

void MjpgFileReader::StepBack() {
    // The last frame handed out ends where its boundary begins, one byte before the position.
    // The boundary before that one ends the frame to show next, and the one before that marks
    // where reading must resume.
    const std::int64_t position = LogicalPosition();
    std::optional<std::int64_t> resume;
    if (const auto previous = FindBoundaryBefore(position - 1)) {
        if (const auto before = FindBoundaryBefore(*previous)) resume = *before + 1;
    }
    if (!resume) {
        Rewind();
        return;
    }
    Restart(*resume);
    frame_ = std::max(0, frame_ - 2);
    last_stamp_.clear();
    last_time_ = 0;
    for (const auto& h : history_) {
        if (h.position == *resume) {
            last_stamp_ = h.text;
            last_time_ = h.time;
            break;
        }
    }
}

void MjpgFileReader::Rewind() {
    Restart(0);
    frame_ = 0;
    last_stamp_.clear();
    last_time_ = 0;
}

void MjpgFileReader::SetPercent(std::int32_t percent) {
    percent = std::clamp(percent, 0, 100);
    const std::int64_t size = file_.GetSize64();
    const std::int64_t position = size / 100 * percent + size % 100 * percent / 100;
    Restart(position);
    frame_ =
        size > 0 && estimate_ > 0
            ? RoundHalfEven(static_cast<double>(position) / static_cast<double>(size) * estimate_)
            : 0;
    last_stamp_.clear();
    last_time_ = 0;
}

std::int32_t MjpgFileReader::GetPercent() {
    if (estimate_ < 2) return 0;
    const double p = static_cast<double>(frame_ - 1) / static_cast<double>(estimate_ - 1) * 100.0;
    return std::clamp(RoundHalfEven(p), 0, 100);
}

void MjpgFileReader::SeekEnd() {
    const std::int64_t size = file_.GetSize64();
    Restart(size > 0 ? size - 1 : 0);
    if (estimate_ > 0) frame_ = estimate_;
    last_stamp_.clear();
    last_time_ = 0;
}

}  // namespace vdl::rec
