#pragma once
// The basic motion settings, kept as the registry value MOTIONSETTINGS under the settings key.
// They serve the settings dialog and the start-up value of the main window's motion gauge;
// detection itself always uses each camera's own values.
#include "analysis/tmotionsettingsrec.h"
#include "platform/registry.h"

namespace vdl::alarms {

using vdl::analysis::tmotionsettingsrec;

inline constexpr const char* kMotionSaveFailed = "Virhe tallettaessa asetuksia";

// Reads MOTIONSETTINGS over the defaults. A missing key or value, or any registry error, gives
// the defaults. Never raises. The key is not created.
tmotionsettingsrec ReadBasicMotionSettings(vdl::platform::RegistryRoot root);

// Writes the whole 24-byte record. The key is opened without creating it. Raises
// VdlError(kMotionSaveFailed) when the key or the value cannot be written.
void WriteBasicMotionSettings(vdl::platform::RegistryRoot root, const tmotionsettingsrec& rec);

}  // namespace vdl::alarms
