#pragma once
// A weekly schedule, 592 bytes, one record per file and no header: +0 text[255] title,
// +256 the cells, 7 days x 48 half-hours, one character each. Day 1 is Monday, 7 Sunday; slot
// s of a day is hour x 2, plus 1 from minute 30 on.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/record.h"

namespace vdl::alarms {

inline constexpr std::size_t kScheduleRecSize = 592;
inline constexpr int kScheduleDays = 7;
inline constexpr int kScheduleSlots = 48;

struct tschedulerec : vdl::platform::Record<kScheduleRecSize> {
    std::string Title() const { return Text(0, 255); }
    void SetTitle(std::string_view v) { SetText(0, 255, v); }
    // day 1..7, slot 0..47; out of range is a programming error.
    char Cell(int day, int slot) const {
        return static_cast<char>(U8(CellOffset(day, slot)));
    }
    void SetCell(int day, int slot, char c) {
        SetU8(CellOffset(day, slot), static_cast<std::uint8_t>(c));
    }
    // Every cell " " (what an editor starts from), title empty.
    static tschedulerec Blank();

    // The record at the start of a file's bytes: nothing when fewer than 592 bytes are there
    // (a file cut short); bytes after the record are not read.
    static std::optional<tschedulerec> FromBytes(std::span<const std::uint8_t> data);

  private:
    static std::size_t CellOffset(int day, int slot) {
        if (day < 1 || day > kScheduleDays || slot < 0 || slot >= kScheduleSlots)
            __builtin_trap();
        return 256 + static_cast<std::size_t>(48 * (day - 1) + slot);
    }
};

// Reads the record of a schedule file; nothing when the file cannot be read or is short.
std::optional<tschedulerec> ReadScheduleFile(const std::filesystem::path& path);
// Writes the record as the whole file, through a temporary file and a rename: a write that
// dies leaves the old file, never a short one. Throws VdlError on failure.
void WriteScheduleFile(const std::filesystem::path& path, const tschedulerec& rec);

}  // namespace vdl::alarms
