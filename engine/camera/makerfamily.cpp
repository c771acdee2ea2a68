/*
 * Turns a camera's settings into small codes: a model name into a click-to-centre family, a
 * one-character key into a pan-tilt direction. The functions keep no state, and the model list
 * handed in must already be lower case, since only the record's name is lowered here.
 */
#include "engine/camera/makerfamily.h"

#include <algorithm>

#include "engine/camera/twebcamsettings.h"

namespace vdl::engine {

std::string LowerModelName(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::uint8_t MakerFamily(const twebcamsettings& settings,
                         std::span<const std::string> model_names_lower,
                         const std::function<bool(std::size_t)>& model_has_ptz) {
    if (settings.ClickStyle() != 0) return settings.ClickStyle();
    const std::string model = LowerModelName(settings.ModelName());
    // The whole name must match; with duplicates the first entry's index is the one asked about.
    const auto it = std::find(model_names_lower.begin(), model_names_lower.end(), model);
    if (it == model_names_lower.end()) return kMakerNone;
    const auto index = static_cast<std::size_t>(it - model_names_lower.begin());
    // An empty callback counts as no pan-tilt-zoom, because calling it would throw.
    if (!model_has_ptz || !model_has_ptz(index)) return kMakerNone;
    const auto has = [&model](std::string_view part) {
        return model.find(part) != std::string::npos;
    };
    // The first maker found wins, and "wv" may stand anywhere: "panasonic wv1" gives 4.
    if (has("panasonic")) return has("wv") ? kMakerPanasonicWv : kMakerPanasonic;
    if (has("vivotek")) return kMakerVivotek;
    if (has("canon")) return kMakerCanon;
    if (has("axis")) return kMakerAxis;
    return kMakerNone;
}

std::optional<int> ZorDirectionCode(std::string_view key) {
    // Must precede key[0], which an empty key does not have.
    if (key.size() != 1) return std::nullopt;
    switch (key[0]) {
        case 'U':
            return 0;
        case 'D':
            return 2;
        case 'L':
            return 4;
        case 'R':
            return 6;
        case '1':
            return 5;
        case '2':
            return 7;
        case '3':
            return 1;
        case '4':
            return 3;
        default:
            return std::nullopt;
    }
}

}  // namespace vdl::engine
