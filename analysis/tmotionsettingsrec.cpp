/*
 * Fills a fresh record through its setters, so bytes 12 to 23 stay zero.
 */
#include "analysis/tmotionsettingsrec.h"

namespace vdl::analysis {

tmotionsettingsrec tmotionsettingsrec::Defaults() {
    tmotionsettingsrec r;
    r.SetCellSize(kDefaultCellSize);
    r.SetThreshold(kDefaultThreshold);
    r.SetSensitivity(kDefaultSensitivity);
    return r;
}

}  // namespace vdl::analysis
