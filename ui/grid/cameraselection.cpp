/*
 * Works out what a click, an arrow key or a marking command does to the marks and the current
 * camera, and hands the result back for the caller to act on. Ranges and single steps run over
 * cells, not camera numbers, so they follow grid order. Marks are written straight into the
 * cameras, and the cameras whose mark changed are returned.
 */
#include "ui/grid/cameraselection.h"

#include <algorithm>

namespace vdl::ui {

GridClick CameraSelection::MouseDown(int n, GridButton button, Modifiers modifiers, int current) {
    GridClick click;
    if (!Valid(n)) return click;
    click.camera = n;
    // Set before the branches, for right and Ctrl clicks too, so the Shift range below starts at
    // the camera that is current at this very click.
    previous_ = current;
    if (button == GridButton::Right) {
        click.action = GridClick::Action::PopupMenu;
        return click;
    }
    if (modifiers.shift) {
        click.action = GridClick::Action::Marks;
        if (cameras_.Marked(n)) return click;
        const int to = cameras_.CellOf(n);
        // Without an anchor in the grid the range is the clicked camera alone.
        const int anchor = Valid(previous_) ? cameras_.CellOf(previous_) : -1;
        const int from = anchor >= 0 ? anchor : to;
        // The range runs either way: anchor in cell 5 and click in cell 2 visits cells 2 to 5.
        // Marks already set stay, and only newly marked cameras are listed.
        for (int cell = std::min(from, to); cell <= std::max(from, to); ++cell) {
            const int c = cameras_.CameraAtCell(cell);
            if (!Valid(c) || cameras_.Marked(c)) continue;
            cameras_.SetMarked(c, true);
            click.changed.push_back(c);
        }
        return click;
    }
    if (modifiers.ctrl) {
        click.action = GridClick::Action::Marks;
        cameras_.SetMarked(n, !cameras_.Marked(n));
        click.changed.push_back(n);
        return click;
    }
    click.action = GridClick::Action::Select;
    return click;
}

std::optional<KeyMove> CameraSelection::Key(GridKey key, Modifiers modifiers, int current) const {
    if (modifiers.Any()) {
        // With no cells this asks for cell -1, which yields no camera, so Valid refuses it.
        const int target = key == GridKey::Up ? 1 : cameras_.CameraAtCell(cameras_.CellCount() - 1);
        if (!Valid(target)) return std::nullopt;
        return KeyMove{target, true};
    }
    const int cell = cameras_.CellOf(current);
    if (!Valid(current) || cell < 0) return std::nullopt;
    const int next = key == GridKey::Up ? cell - 1 : cell + 1;
    if (next < 0 || next >= cameras_.CellCount()) return std::nullopt;
    const int target = cameras_.CameraAtCell(next);
    if (!Valid(target)) return std::nullopt;
    return KeyMove{target, false};
}

template <typename F>
std::vector<int> CameraSelection::ChangeShown(F want) {
    std::vector<int> changed;
    for (int c = 1; c <= cameras_.Count(); ++c) {
        // Cameras without a cell keep their marks whatever the command; MarkOnly for such a camera
        // therefore only clears the shown ones.
        if (cameras_.CellOf(c) < 0) continue;
        const bool marked = cameras_.Marked(c);
        const bool next = want(c, marked);
        if (next == marked) continue;
        cameras_.SetMarked(c, next);
        changed.push_back(c);
    }
    return changed;
}

std::vector<int> CameraSelection::MarkOnly(int n) {
    return ChangeShown([n](int c, bool) { return c == n; });
}
std::vector<int> CameraSelection::SelectAll() {
    return ChangeShown([](int, bool) { return true; });
}
std::vector<int> CameraSelection::SelectNone() {
    return ChangeShown([](int, bool) { return false; });
}
std::vector<int> CameraSelection::InvertSelection() {
    return ChangeShown([](int, bool m) { return !m; });
}

}  // namespace vdl::ui
