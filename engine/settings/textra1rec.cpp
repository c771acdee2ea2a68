/*
 * Gives EXTRA1 its starting values, over which ReadExtra1 lays the stored bytes.
 */
#include "engine/settings/textra1rec.h"

namespace vdl::engine {

textra1rec textra1rec::Defaults() {
    textra1rec r;
    r.SetAviFrameRate(5);
    r.SetPrintRows(1);
    r.SetPrintColumns(1);
    return r;
}

void ApplyMotionMinBrightnessRule(textra1rec& rec) {
    // Defaults leaves this byte 0, so run this after ReadExtra1, not before.
    if (rec.MotionMinBrightness() == 0) rec.SetMotionMinBrightness(textra1rec::kStartMinBrightness);
}

}  // namespace vdl::engine
