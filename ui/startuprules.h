#pragma once
// The value rules the start-up applies to stored settings before the station uses them.
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "engine/settings/tdiskmanrec.h"
#include "engine/settings/textra1rec.h"
#include "engine/settings/tregconfig.h"

namespace vdl::ui {

// Byte and int32 access to the records whose owners have no typed layout yet.
template <std::size_t N>
std::int32_t I32At(const vdl::platform::Record<N>& r, std::size_t off) {
    if (off + 4 > N) throw std::out_of_range("record offset");
    std::int32_t v = 0;
    std::memcpy(&v, r.bytes.data() + off, 4);
    return v;
}
template <std::size_t N>
void SetI32At(vdl::platform::Record<N>& r, std::size_t off, std::int32_t v) {
    if (off + 4 > N) throw std::out_of_range("record offset");
    std::memcpy(r.bytes.data() + off, &v, 4);
}
template <std::size_t N>
std::uint8_t U8At(const vdl::platform::Record<N>& r, std::size_t off) {
    return r.bytes.at(off);
}

// BACKUP_SETTINGS bytes the main window reads.
inline constexpr std::size_t kBackupQuietFrames = 314;
inline constexpr std::size_t kBackupStartAll = 315;
inline constexpr std::size_t kBackupFailoverOn = 319;
inline constexpr std::size_t kBackupRotation = 832;
inline constexpr std::size_t kBackupThumbnailsOff = 849;  // "Pikkukuvat pois"
inline constexpr std::size_t kBackupNewestFirst = 850;    // "Lajittele uusin ensin"
inline constexpr std::size_t kBackupToolbarsHidden = 851;

// The record used when BACKUP_SETTINGS is missing or unreadable: zero but the backup's
// defaults (overwrite, daily, Monday, the 1st, log on), the rotation period (-5: 5 s, off) and
// the 10 at +840.
vdl::engine::BackupSettingsImage DefaultBackupSettings();
// A rotation period of 0 becomes -5.
void ApplyRotationRule(vdl::engine::BackupSettingsImage& rec);

// Thumbnail cells: height outside 60..290 becomes 120, width outside 60..350 becomes 160.
void ClampThumbnailCells(vdl::engine::tdiskmanrec& rec);
// Print rows and columns outside 1..6 become 1.
void ClampPrintLayout(vdl::engine::textra1rec& rec);
// Multi-camera grid rows (RACSETTINGS +1312) and columns (+1316): outside 1..10 become 2.
struct GridSize {
    std::int32_t rows = 2;
    std::int32_t cols = 2;
};
GridSize MultiCamGridSize(const vdl::engine::RacSettingsImage& rac);
void StoreMultiCamGridSize(vdl::engine::RacSettingsImage& rac, GridSize size);

}  // namespace vdl::ui
