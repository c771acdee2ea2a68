#pragma once
// Which maker's click-to-centre commands a camera takes, and the direction codes of the Zor
// library's pan-tilt moves.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vdl::engine {

class twebcamsettings;

inline constexpr std::uint8_t kMakerPanasonic = 1;
inline constexpr std::uint8_t kMakerVivotek = 2;
inline constexpr std::uint8_t kMakerAxis = 3;
inline constexpr std::uint8_t kMakerPanasonicWv = 4;
inline constexpr std::uint8_t kMakerCanon = 5;
inline constexpr std::uint8_t kMakerNone = 99;

// Model names are compared in lower case (ASCII letters only), the way the model-name list
// holds them.
std::string LowerModelName(std::string_view name);

// The record's ClickStyle when it is set; otherwise derived from the model: a model that is
// not in the list, or that has no pan-tilt-zoom (an empty first pan address), gives 99; else
// its lower-case name decides: "panasonic" (4 when it also holds "wv", else 1), "vivotek" 2,
// "canon" 5, "axis" 3, anything else 99. model_has_ptz(i) tells whether model i of the list
// has a pan-left address. The camera stores the result back into its ClickStyle.
std::uint8_t MakerFamily(const twebcamsettings& settings,
                         std::span<const std::string> model_names_lower,
                         const std::function<bool(std::size_t)>& model_has_ptz);

// The Zor library's direction code for a pan-tilt key: "U" 0, "D" 2, "L" 4, "R" 6 and the
// diagonals "1" 5, "2" 7, "3" 1, "4" 3. Any other key gives nullopt and moves nothing (it
// must not fall through to code 0, which would tilt the camera up).
std::optional<int> ZorDirectionCode(std::string_view key);

}  // namespace vdl::engine
