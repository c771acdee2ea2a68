/*
 * Builds the default motion record by setting cell size, threshold and sensitivity from their
 * constants.
 */
#include "alarms/motion/tmotionsettingsrec.h"

namespace vdl::alarms {

tmotionsettingsrec tmotionsettingsrec::Defaults() {
    tmotionsettingsrec r;
    r.SetCellSize(kDefaultCellSize);
    r.SetThreshold(kDefaultThreshold);
    r.SetSensitivity(kDefaultSensitivity);
    return r;
}

}  // namespace vdl::alarms
