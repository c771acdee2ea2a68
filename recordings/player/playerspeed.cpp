/*
 * Two functions without shared state: one divides 3000 ms by the slider position, the other turns
 * such an interval into the frame rate text.
 */
#include "recordings/player/playerspeed.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace vdl::rec {

int SlideIntervalFor(int slider_position) {
    // Whole-number division makes positions 97 to 100 all give 30 ms, the interval SpeedHint
    // treats as fastest.
    return 3000 / std::clamp(slider_position, 1, 100);
}

std::string SpeedHint(int interval_ms) {
    if (interval_ms == 30) return "Suurin nopeus";
    if (interval_ms <= 0) interval_ms = 1;
    std::string rate;
    if (interval_ms <= 1000) {
        rate = std::to_string(1000 / interval_ms);
    } else {
        // The shortest text that reads back as the same number: 1000 / 3000 is "0.333333333333333".
        char text[32];
        const double v = 1000.0 / interval_ms;
        for (int digits = 1; digits <= 17; ++digits) {
            std::snprintf(text, sizeof text, "%.*g", digits, v);
            // 2500 ms stops at one digit with 0.4; 1500 ms runs to the limit of 15.
            if (digits == 15 || std::strtod(text, nullptr) == v) break;
        }
        rate = text;
    }
    return "Esitysnopeus: " + rate + "fps";
}

}  // namespace vdl::rec
