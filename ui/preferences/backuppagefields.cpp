#include "ui/preferences/backuppagefields.h"

#include <cmath>

namespace vdl::ui {

int SecondsOfDay(double date_time) {
    if (!std::isfinite(date_time)) return 0;
    // A date-time before 1899-12-30 counts its fraction away from zero: -1.25 is 06:00.
    const double fraction = std::fabs(date_time - std::trunc(date_time));
    const int seconds = static_cast<int>(std::lround(fraction * 86400.0));
    return seconds >= 86400 ? 0 : seconds;
}

double TimeOfDay(int seconds) {
    return static_cast<double>(seconds) / 86400.0;
}

}  // namespace vdl::ui
