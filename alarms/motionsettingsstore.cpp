/*
 * Loads and saves one motion settings record as a binary registry value. Reading falls back to
 * defaults on failure, while writing reports failure to the caller.
 */
#include "alarms/motionsettingsstore.h"

#include "engine/settings/tregconfig.h"
#include "platform/error.h"

namespace vdl::alarms {

using vdl::platform::RegistryKey;
using vdl::platform::RegistryRoot;

tmotionsettingsrec ReadBasicMotionSettings(RegistryRoot root) {
    tmotionsettingsrec rec = tmotionsettingsrec::Defaults();
    try {
        const RegistryKey key(root, vdl::engine::kSettingsKeyPath, false);
        // A failed read (too long, damaged) leaves every default byte in place.
        key.ReadBinaryInto(vdl::engine::kMotionSettingsValue, rec.Bytes());
    } catch (...) {
        // Builds a fresh record, so the result does not depend on how far the read got.
        return tmotionsettingsrec::Defaults();
    }
    return rec;
}

void WriteBasicMotionSettings(RegistryRoot root, const tmotionsettingsrec& rec) {
    try {
        RegistryKey key(root, vdl::engine::kSettingsKeyPath, false);
        key.WriteBinary(vdl::engine::kMotionSettingsValue, rec.Bytes());
    } catch (const std::exception&) {
        // Callers see one error type with one message, whichever step failed.
        throw vdl::platform::VdlError(kMotionSaveFailed);
    }
}

}  // namespace vdl::alarms
