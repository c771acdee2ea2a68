/*
 * Goes through the file line by line; the first prefix that matches decides the setting, other
 * lines are skipped and a repeated key replaces the earlier value.
 */
#include "ui/affiliateini.h"

#include <charconv>
#include <fstream>
#include <string_view>

namespace vdl::ui {

namespace {

constexpr std::size_t kMaxValue = 255;

bool TakePrefix(std::string_view line, std::string_view prefix, std::string& out) {
    if (!line.starts_with(prefix)) return false;
    // The limit counts the value without its prefix; a bare "afftitle=" gives an empty title, not
    // an unset one.
    out = std::string(line.substr(prefix.size(), kMaxValue));
    return true;
}

std::int32_t ParseMs(std::string_view text) {
    std::int32_t v = 0;
    const auto* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, v);
    // The whole text must be a number: "500" gives 500, "500ms" and " 500" give 0.
    return (r.ec == std::errc() && r.ptr == end) ? v : 0;
}

}  // namespace

AffiliateSettings LoadAffiliateIni(const std::filesystem::path& file) {
    AffiliateSettings s;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string value;
        if (TakePrefix(line, "afftitle=", value))
            s.title = value;
        else if (TakePrefix(line, "affbrowser=", value))
            s.browser = value;
        else if (TakePrefix(line, "slidetimerms=", value))
            s.slide_timer_ms = ParseMs(value);
    }
    return s;
}

}  // namespace vdl::ui
