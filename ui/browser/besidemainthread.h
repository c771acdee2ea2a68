#pragma once
// Runs file work (copies, moves, deletes) on a thread of its own while the main thread keeps
// the windows alive: it serves events and hand-offs and calls tick() every ~20 ms until the
// work is done. An exception of the work is thrown again here.
#include <functional>

namespace vdl::ui {

void RunBesideMainThread(const std::function<void()>& work, const std::function<void()>& tick = {});

}  // namespace vdl::ui
