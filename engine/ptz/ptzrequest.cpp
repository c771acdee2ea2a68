/*
 * Builds requests as plain text without sending anything. BuildPtzRequest tests for the POST form
 * first, then for an absolute address, and takes the rest as a path on the camera. SplitPtzKey and
 * ShownKeyText rely on the same POST test, and ClickToCentrePath makes paths that go through
 * BuildPtzRequest like a key.
 */
#include "engine/ptz/ptzrequest.h"

#include <cmath>
#include <string>

#include "engine/helpers/commandtemplate.h"

namespace vdl::engine {

namespace {

constexpr std::size_t kMaxHostChars = 134;
constexpr std::string_view kPostSeparator = "%20";

// Only text is brought to lower case, so prefix must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const char a = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] + 32) : text[i];
        if (a != prefix[i]) return false;
    }
    return true;
}

// The POST form's path and body: the text from its eighth character on, split at its first
// "%20" (no separator: all of it is the path).
std::pair<std::string, std::string> SplitPost(std::string_view text) {
    // Seven is the length of "POST%20". From "POST%20a/b%20x=1" the rest is "a/b%20x=1", which
    // gives path "a/b" and body "x=1".
    const std::string_view rest = text.size() > 7 ? text.substr(7) : std::string_view{};
    const std::size_t at = rest.find(kPostSeparator);
    if (at == std::string_view::npos) return {std::string(rest), {}};
    return {std::string(rest.substr(0, at)), std::string(rest.substr(at + kPostSeparator.size()))};
}

int Trunc(double v) { return static_cast<int>(std::trunc(v)); }

}  // namespace

bool IsPostKey(std::string_view text) { return text.starts_with("POST"); }

PtzRequest BuildPtzRequest(std::string_view camera_address, std::string_view text) {
    PtzRequest r;
    if (IsPostKey(text)) {
        auto [path, body] = SplitPost(text);
        r.post = true;
        r.url = "http://" + std::string(camera_address) + "/" + path;
        r.body = std::move(body);
        return r;
    }
    if (StartsWithNoCase(text, "http:")) {
        // Keeps the camera's login from going to an address that may be another host.
        r.relative = false;
        r.url = std::string(text);
        return r;
    }
    r.url = CutChars("http://" + std::string(camera_address), kMaxHostChars) + "/" +
            std::string(text);
    return r;
}

std::vector<std::string> SplitPtzKey(std::string_view text) {
    const std::size_t at = text.find('@');
    // A POST key stays whole because its body may contain "@". A key "a@b@c" gives "a" and "b@c".
    if (IsPostKey(text) || at == std::string_view::npos) return {std::string(text)};
    return {std::string(text.substr(0, at)), std::string(text.substr(at + 1))};
}

std::string ShownKeyText(std::string_view text) {
    return IsPostKey(text) ? SplitPost(text).second : std::string(text);
}

std::string ClickToCentrePath(int family, int x, int y, int w, int h, bool turn,
                              std::string_view model_name_lower) {
    // Also guards the divisions by w and h below.
    if (w <= 0 || h <= 0) return {};
    if (turn) {
        // Mirrors the point through the centre: x 80 of 320 becomes 240.
        x = w - x;
        y = h - y;
    }
    const std::string xs = std::to_string(x), ys = std::to_string(y);
    const std::string ws = std::to_string(w), hs = std::to_string(h);
    switch (family) {
        case 1:
            return "nphControlCamera?Direction=Direct&Mode=Refresh&Size=STD&Width=" + ws +
                   "&Height=" + hs + "&NewPosition.x=" + xs + "&NewPosition.y=" + ys +
                   "&PresetOperation=Move";
        case 2:
            // Scales the click to a 352 x 240 picture: x 320 of 640 gives 176.
            return "cgi-bin/camctrl.cgi?cam=1&x=" + std::to_string(Trunc(352.0 / w * x)) +
                   "&y=" + std::to_string(Trunc(240.0 / h * y));
        case 3: {
            std::string path = "axis-cgi/com/ptz.cgi?center=" + xs + "%2C" + ys +
                               "&imagewidth=" + ws + "&imageheight=" + hs;
            // The name must already be in lower case, as ClickToCentre passes it.
            if (model_name_lower.find("fd") != std::string_view::npos) path += "&zoom=9999";
            return path;
        }
        case 4:
            // Multiplies before the integer division to keep the steps: x 240 of 320 is 2400 / 320
            // = 7, less 5, so pan 2. Inside the picture pan runs from -5 to 5 and tilt from -4 to
            // 4.
            return "cgi-bin/camctrl?pan=" + std::to_string(x * 10 / w - 5) +
                   "&tilt=" + std::to_string(y * 8 / h - 4);
        case 5:
            // The middle gives 0: x 198 of 396 is 99 - 99. Tilt is reversed, so the top edge gives
            // 99.
            return "-wvhttp-01-/OperateCameraOnScreen?pan=" +
                   std::to_string(Trunc(198.0 / w * x) - 99) +
                   "&tilt=" + std::to_string(99 - Trunc(198.0 / h * y));
        default:
            return {};
    }
}

}  // namespace vdl::engine
