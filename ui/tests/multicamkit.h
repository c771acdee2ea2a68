#pragma once
// Display-window slots for the tests: the given windows in their slots, the rest empty.
#include <utility>
#include <vector>

#include "engine/multicam/dispwinsrecord.h"

namespace vdl::ui::testkit {

inline vdl::engine::DisplayWindowSlots In(
    const std::vector<std::pair<int, vdl::engine::DisplayWindowLayout>>& windows) {
    vdl::engine::DisplayWindowSlots in;
    for (const auto& [slot, w] : windows) in[static_cast<std::size_t>(slot - 1)] = w;
    return in;
}

inline vdl::engine::DisplayWindowSlots In(int slot, const vdl::engine::DisplayWindowLayout& w) {
    return In({{slot, w}});
}

}  // namespace vdl::ui::testkit
