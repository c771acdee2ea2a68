// A camera's saved reply header (header.txt) comes from the camera: any bytes. Split into
// lines and read as the camera does at load; every line is also parsed on its own. Nothing
// may throw, read past a line or give a time that is not a real date.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/helpers/httptime.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = size ? std::string(reinterpret_cast<const char*>(data), size) : "";
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    for (const auto& line : lines) {
        double v = -7;
        const auto r = vdl::engine::ParseHttpDate(line, v);
        if (r != vdl::engine::HttpDateResult::Parsed && v != -7) std::abort();
        if (r == vdl::engine::HttpDateResult::Parsed && !std::isfinite(v)) std::abort();
    }
    const auto times = vdl::engine::ReadSavedHeaders(lines);
    if (!std::isfinite(times.header_date) || !std::isfinite(times.header_last_modified))
        std::abort();
    return 0;
}
