#pragma once
// The player's speed slider: its position (1..100) gives the interval of the playback tick and
// the slider's hint text.
#include <string>

namespace vdl::rec {

// 3000 ms divided by the position (held to 1..100): 3000 ms down to 30 ms.
int SlideIntervalFor(int slider_position);
// "Esitysnopeus: 6fps" (whole frames per second up to 1 s intervals, a decimal rate for longer
// ones) or "Suurin nopeus" at the fastest interval of 30 ms.
std::string SpeedHint(int interval_ms);

}  // namespace vdl::rec
