/*
 * Keeps the bar's buttons in a vector whose order is their order on the bar. Adding inserts at the
 * front; appending and removing then rely on MoveButton to bring the button to the end.
 */
#include "ui/quickbar/quickbarbuttons.h"

#include <algorithm>

namespace vdl::ui {

std::vector<int> QuickBarButtons::Tags() const {
    std::vector<int> tags;
    tags.reserve(buttons_.size());
    for (const auto& b : buttons_) tags.push_back(b.tag);
    return tags;
}

void QuickBarButtons::AddCameraButton(int tag, std::string hint) {
    buttons_.insert(buttons_.begin(), QuickButton{tag, std::move(hint)});
}

void QuickBarButtons::AppendCameraButton(int tag, std::string hint) {
    AddCameraButton(tag, std::move(hint));
    MoveButton(0, Count() - 1);
}

void QuickBarButtons::MoveButton(int from, int to) {
    if (from == to || !Valid(from) || !Valid(to)) return;
    const auto f = buttons_.begin() + from;
    const auto t = buttons_.begin() + to;
    // Rotating by one keeps the others in order: in A B C D, moving 0 to 2 gives B C A D, and
    // moving 2 to 0 gives C A B D.
    if (from < to)
        std::rotate(f, f + 1, t + 1);
    else
        std::rotate(t, f, f + 1);
}

void QuickBarButtons::RemoveButton(int index) {
    if (!Valid(index)) return;
    MoveButton(index, Count() - 1);
    buttons_.pop_back();
}

}  // namespace vdl::ui
