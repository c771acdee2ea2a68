/*
 * Checks two table lookups that drive pan-tilt-zoom: the maker family of a camera, found from its
 * click style or its model name, and the direction code of a key. Each test runs a list of inputs
 * through the function and names the failing input in the message.
 */
#include "engine/camera/makerfamily.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/camera/twebcamsettings.h"

namespace {

using namespace vdl::engine;

TEST(MakerFamily, FromTheModelNameWhenNotSet) {
    // The manager's list: lower-case names; the second entry has no pan-tilt-zoom.
    const std::vector<std::string> names = {"panasonic wv-cs950",  "panasonic kx-hcm280 (no ptz)",
                                            "panasonic kx-hcm280", "vivotek pz6122",
                                            "canon vb-c60",        "axis 213 ptz",
                                            "generic ptz",         "axis canon"};
    // Receives an index into names. Entries 1 and 2 differ only in this answer and the "(no ptz)"
    // ending, and give kMakerNone and kMakerPanasonic.
    const auto has_ptz = [](std::size_t i) { return i != 1; };
    struct Case {
        std::string model;
        std::uint8_t click_style, want;
    };
    const std::vector<Case> cases = {
        {"Panasonic WV-CS950", 0, kMakerPanasonicWv},  // any case
        {"Panasonic KX-HCM280 (no PTZ)", 0, kMakerNone},
        {"Panasonic KX-HCM280", 0, kMakerPanasonic},
        {"Vivotek PZ6122", 0, kMakerVivotek},
        {"Canon VB-C60", 0, kMakerCanon},
        {"AXIS 213 PTZ", 0, kMakerAxis},
        {"Generic PTZ", 0, kMakerNone},
        {"Axis Canon", 0, kMakerCanon},  // canon is asked before axis
        {"Unknown model", 0, kMakerNone},
        {"", 0, kMakerNone},
        {"Vivotek PZ6122", 3, 3},  // a style set in the record wins
        {"Unknown model", 99, 99},
    };
    // A click style of 0 means not set, so the name decides. Any other value is returned as it is:
    // 99 stays 99 even for a model that is not on the list.
    for (const auto& c : cases) {
        auto s = twebcamsettings::DefaultSettings("Cam001");
        s.SetModelName(c.model);
        s.SetClickStyle(c.click_style);
        EXPECT_EQ(MakerFamily(s, names, has_ptz), c.want) << c.model;
    }
}

TEST(ZorDirectionCode, KnownKeysOnly) {
    // The four letters take the even codes 0 to 6 and the digits the odd ones: "1" gives 5,
    // between L (4) and R (6).
    const std::vector<std::pair<std::string, std::optional<int>>> cases = {
        {"U", 0},
        {"D", 2},
        {"L", 4},
        {"R", 6},
        {"1", 5},
        {"2", 7},
        {"3", 1},
        {"4", 3},
        // Anything else moves nothing (it must not become code 0, "up").
        {"u", std::nullopt},
        {"5", std::nullopt},
        {"", std::nullopt},
        {"UD", std::nullopt},
        {"H", std::nullopt},
    };
    for (const auto& [key, want] : cases) EXPECT_EQ(ZorDirectionCode(key), want) << key;
}

}  // namespace
