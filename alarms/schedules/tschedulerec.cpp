/*
 * Builds, checks and stores the fixed-size schedule record: reading takes a whole file and accepts
 * it only if a full record is there, while writing replaces the file with the record's bytes.
 */
#include "alarms/schedules/tschedulerec.h"

#include "platform/files.h"

namespace vdl::alarms {

tschedulerec tschedulerec::Blank() {
    tschedulerec rec;
    for (int d = 1; d <= kScheduleDays; ++d)
        for (int s = 0; s < kScheduleSlots; ++s) rec.SetCell(d, s, ' ');
    return rec;
}

std::optional<tschedulerec> tschedulerec::FromBytes(std::span<const std::uint8_t> data) {
    // Checked first because taking a longer prefix than the span holds is undefined.
    if (data.size() < kScheduleRecSize) return std::nullopt;
    tschedulerec rec;
    rec.Overlay(data.first(kScheduleRecSize));
    return rec;
}

std::optional<tschedulerec> ReadScheduleFile(const std::filesystem::path& path) {
    const auto bytes = vdl::platform::ReadWholeFile(path);
    if (!bytes) return std::nullopt;
    return tschedulerec::FromBytes(*bytes);
}

void WriteScheduleFile(const std::filesystem::path& path, const tschedulerec& rec) {
    vdl::platform::AtomicReplace(path, rec.bytes);
}

}  // namespace vdl::alarms
