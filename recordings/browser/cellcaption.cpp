/*
 * Turns a file name into a short caption: an hour file gets its hour and date, another name its
 * shortened, capitalised text.
 */
#include "recordings/browser/cellcaption.h"

#include <cctype>

#include "platform/datetime.h"
#include "recordings/format/stamps.h"

namespace vdl::rec {

namespace {

bool EndsWith(std::string_view text, std::string_view end) {
    // The size test comes first, as the subtraction would wrap for a shorter text.
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

std::string CellCaption(std::string_view display_name) {
    std::string text(display_name);
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Cut before the extension goes: "Holiday_Picture_0012.JPG" becomes "y_picture_0012.jpg", then
    // "Y_picture_0012".
    if (text.size() > 18) text = text.substr(text.size() - 18);
    if (EndsWith(text, ".mjpg") || EndsWith(text, ".fmpg"))
        text.resize(text.size() - 5);
    else if (EndsWith(text, ".jpg"))
        text.resize(text.size() - 4);
    if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    const double start = HourFileStartTime(text);
    if (start != 0) {
        const auto t = platform::DecodeDateTime(start);
        // Month before day: 14:00 on 5 March gives "14:00  03/05".
        return TwoDigits(t.hour) + ":00  " + TwoDigits(t.month) + "/" + TwoDigits(t.day);
    }
    return text;
}

}  // namespace vdl::rec
