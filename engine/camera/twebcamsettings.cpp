/*
 * Reads and writes the parts of a camera's settings record that need more than a single fixed
 * offset: numbered presets, category flags, the alarm block and the extra functions. Numbers count
 * from 1 and are turned into byte offsets inside the record. The preset and category calls check
 * the range before computing an offset, so a number outside it never reaches the record's bytes.
 */
#include "engine/camera/twebcamsettings.h"

#include <algorithm>
#include <cstring>

#include "engine/camera/recordingwindow.h"

namespace vdl::engine {

namespace {
// The sixteen preset codes sit in four groups of four text[31] fields between the other
// fields of the record.
constexpr std::array<std::size_t, 4> kPresetGroupOffsets = {640, 896, 1153, 1409};
constexpr std::size_t kPresetFieldBytes = 32;
constexpr std::size_t kPresetChars = kPresetFieldBytes - 1;
constexpr std::size_t kCategoriesOffset = 4627;
}  // namespace

twebcamsettings twebcamsettings::DefaultSettings(std::string_view name) {
    twebcamsettings r;  // all zero
    r.SetName(name);
    r.SetRefresh(5);
    r.SetEnabled(true);
    r.SetRecordMode(kModeMotion);
    return r;
}

// Needs n in 1..16, which both callers check first. Preset 6 gives i = 5, so group 1, slot 1: 896
// + 32 = 928. Preset 16 gives 1409 + 96 = 1505, and its 32 bytes end at 1537, where LargeSizePart
// starts.
std::size_t twebcamsettings::PresetOffset(int n) {
    const auto i = static_cast<std::size_t>(n - 1);
    return kPresetGroupOffsets[i / 4] + (i % 4) * kPresetFieldBytes;
}

std::string twebcamsettings::Preset(int n) const {
    if (n < 1 || n > kPresetCount) return {};
    return Text(PresetOffset(n), kPresetChars);
}

void twebcamsettings::SetPreset(int n, std::string_view v) {
    if (n < 1 || n > kPresetCount) return;
    SetText(PresetOffset(n), kPresetChars, v);
}

bool twebcamsettings::Category(int k) const {
    if (k < 1 || k > kCategoryCount) return false;
    return Flag(kCategoriesOffset + static_cast<std::size_t>(k - 1));
}

void twebcamsettings::SetCategory(int k, bool v) {
    if (k < 1 || k > kCategoryCount) return;
    SetFlag(kCategoriesOffset + static_cast<std::size_t>(k - 1), v);
}

// The fixed-extent span ties the length to the block size, so the copy fills exactly bytes 5936 to
// 7235, right up to Quality at 7236.
void twebcamsettings::SetAlarmSettings(std::span<const std::uint8_t, kAlarmSettingsSize> v) {
    std::memcpy(bytes.data() + kAlarmSettingsOffset, v.data(), kAlarmSettingsSize);
}

textrafunctionrec twebcamsettings::ExtraFunction(int n) const {
    return ReadExtraFunctionAt(bytes, kExtraFunctionsOffset, kExtraFunctionCount, n);
}

void twebcamsettings::SetExtraFunction(int n, const textrafunctionrec& v) {
    WriteExtraFunctionAt(bytes, kExtraFunctionsOffset, kExtraFunctionCount, n, v);
}

}  // namespace vdl::engine
