#pragma once
// The reseller file "mrv.ini" of the program folder, read as plain lines: a line beginning
// with "afftitle=", "affbrowser=" or "slidetimerms=" (case-sensitive) sets that value to the
// rest of the line, at most 255 characters. A missing or unreadable file gives no values.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace vdl::ui {

struct AffiliateSettings {
    std::optional<std::string> title;    // the window caption becomes "Vardolin - " + title
    std::optional<std::string> browser;  // the camera drivers' user agent when not empty
    std::int32_t slide_timer_ms = 0;     // the last "slidetimerms=" line; not a number gives 0
};

AffiliateSettings LoadAffiliateIni(const std::filesystem::path& file);

}  // namespace vdl::ui
