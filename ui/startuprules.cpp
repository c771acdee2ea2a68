/*
 * Replaces stored settings that are missing or out of range with usable ones. The Clamp functions
 * and ApplyRotationRule correct the record in place, while MultiCamGridSize leaves its record
 * alone and returns corrected numbers.
 */
#include "ui/startuprules.h"

#include "recordings/backup/backupsettings.h"

namespace vdl::ui {

namespace {

constexpr std::size_t kRacGridRows = 1312;
constexpr std::size_t kRacGridCols = 1316;

// Both ends count as inside: a thumbnail height of 60 or 290 is kept, 59 or 291 becomes 120.
bool Within(std::int32_t v, std::int32_t lo, std::int32_t hi) {
    return v >= lo && v <= hi;
}

}  // namespace

vdl::engine::BackupSettingsImage DefaultBackupSettings() {
    vdl::rec::BackupSettings backup;
    backup.SetBackupDefaults();
    vdl::engine::BackupSettingsImage rec;
    rec.bytes = backup.bytes;
    SetI32At(rec, kBackupRotation, -5);
    SetI32At(rec, 840, 10);
    return rec;
}

void ApplyRotationRule(vdl::engine::BackupSettingsImage& rec) {
    if (I32At(rec, kBackupRotation) == 0) SetI32At(rec, kBackupRotation, -5);
}

void ClampThumbnailCells(vdl::engine::tdiskmanrec& rec) {
    if (!Within(rec.ThumbHeight(), 60, 290)) rec.SetThumbHeight(120);
    if (!Within(rec.ThumbWidth(), 60, 350)) rec.SetThumbWidth(160);
}

void ClampPrintLayout(vdl::engine::textra1rec& rec) {
    if (!Within(rec.PrintRows(), 1, 6)) rec.SetPrintRows(1);
    if (!Within(rec.PrintColumns(), 1, 6)) rec.SetPrintColumns(1);
}

GridSize MultiCamGridSize(const vdl::engine::RacSettingsImage& rac) {
    GridSize s;
    // Rows and columns are judged separately: 11 rows by 4 columns gives 2 by 4.
    s.rows = Within(I32At(rac, kRacGridRows), 1, 10) ? I32At(rac, kRacGridRows) : 2;
    s.cols = Within(I32At(rac, kRacGridCols), 1, 10) ? I32At(rac, kRacGridCols) : 2;
    return s;
}

// Stores without a range check; MultiCamGridSize applies the range on reading.
void StoreMultiCamGridSize(vdl::engine::RacSettingsImage& rac, GridSize size) {
    SetI32At(rac, kRacGridRows, size.rows);
    SetI32At(rac, kRacGridCols, size.cols);
}

}  // namespace vdl::ui
