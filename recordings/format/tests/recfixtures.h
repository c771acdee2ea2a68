#pragma once
// Small builders for recording-file fixtures shared by the format tests.
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/datetime.h"

namespace vdl::rec::testkit {

// A stand-in picture: FF D8 FF E0, n filler bytes that can never form a marker, FF D9.
inline std::string FakeJpeg(std::size_t n, unsigned seed) {
    std::string s("\xFF\xD8\xFF\xE0", 4);
    unsigned x = seed * 2654435761u + 1;
    for (std::size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        s.push_back(static_cast<char>('a' + (x >> 16) % 26));
    }
    s += "\xFF\xD9";
    return s;
}

// One .mjpg record exactly as the writer lays it out.
inline std::string MjpgRecord(std::string_view jpeg, std::string_view stamp) {
    std::string r(jpeg);
    r += "--mytimestamp\r";
    r += stamp;
    r += "--myboundary\rContent-type: image/jpeg\r\r";
    return r;
}

inline void WriteFile(const std::filesystem::path& p, std::string_view bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string AsString(const std::vector<std::uint8_t>& v) {
    return {v.begin(), v.end()};
}

inline double Stamp(int y, int mo, int d, int h, int mi, int s, int ms = 0) {
    return platform::EncodeDateTime({y, mo, d, h, mi, s, ms});
}

// Sets TZ for one scope and puts the old value back.
class ScopedTimeZone {
  public:
    explicit ScopedTimeZone(const char* tz) {
        if (const char* old = std::getenv("TZ")) saved_ = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ScopedTimeZone() {
        if (saved_) {
            setenv("TZ", saved_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

  private:
    std::optional<std::string> saved_;
};

}  // namespace vdl::rec::testkit
