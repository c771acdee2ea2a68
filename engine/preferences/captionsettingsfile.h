#pragma once
// "globcap.dat" in the program folder: exactly one caption settings record, no header. A missing
// or short file means all zero (no caption); bytes after the first record are ignored.
#include <cstdint>
#include <filesystem>
#include <span>

#include "engine/settings/tcaptionsettingsrec.h"

namespace vdl::engine {

inline constexpr const char* kCaptionSettingsFile = "globcap.dat";
inline constexpr const char* kCaptionSaveFailed = "Ongelma tekstiä tallennettaessa";

// The record the bytes of a caption settings file hold: the first 312 bytes, or all zero when
// there are fewer.
tcaptionsettingsrec DecodeCaptionSettings(std::span<const std::uint8_t> bytes);

// Reads the file; a missing, short or unreadable file gives the zero record. Never throws.
tcaptionsettingsrec LoadCaptionSettings(const std::filesystem::path& file);

// Replaces the file whole (never half written); raises VdlError when it cannot.
void SaveCaptionSettings(const std::filesystem::path& file, const tcaptionsettingsrec& rec);

}  // namespace vdl::engine
