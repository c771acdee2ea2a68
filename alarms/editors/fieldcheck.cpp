#include "alarms/editors/fieldcheck.h"

#include "platform/cp1252.h"

namespace vdl::alarms {

namespace {

std::string Fill(std::string text, std::string_view mark, const std::string& value) {
    const auto at = text.find(mark);
    if (at != std::string::npos) text.replace(at, mark.size(), value);
    return text;
}

}  // namespace

std::optional<std::string> CheckFieldText(std::string_view utf8, std::size_t capacity) {
    const std::string stored = vdl::platform::Utf8ToCp1252(utf8);
    // A text survives the code page exactly when converting back gives the same text.
    if (vdl::platform::Cp1252ToUtf8(stored) != utf8) return std::string(kTextBadCharacter);
    if (stored.size() > capacity) return Fill(kTextTooLong, "%1", std::to_string(capacity));
    return std::nullopt;
}

std::string RangeMessage(int low, int high) {
    return Fill(Fill(kNumberOutOfRange, "%1", std::to_string(low)), "%2", std::to_string(high));
}

}  // namespace vdl::alarms
