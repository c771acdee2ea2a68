/*
 * Tests how a camera grid turns clicks, arrow keys and marking commands into marks and moves. The
 * tests build a CameraSelection over a FakeCameras, an in-memory grid whose cell order and marks
 * they choose. The selection reads cells and writes marks through that object, so a test drives
 * the selection and then reads the marks back from the fake. Where a call returns the changed
 * cameras, that list is checked as well as the marks that remain.
 */
#include "ui/grid/cameraselection.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace vdl::ui;
using Action = GridClick::Action;

// Cameras in cells: cells[i] is the camera in cell i (or -1). Marks by camera number.
class FakeCameras : public GridCameras {
  public:
    // Cameras count from 1, so `marks_` gets one slot more than `count` and a camera's number is
    // its index. Slot 0 is there but MarkedList never reads it.
    FakeCameras(int count, std::vector<int> cells)
        : count_(count), cells_(std::move(cells)), marks_(static_cast<size_t>(count + 1)) {}
    int Count() const override { return count_; }
    // Linear search, so a camera absent from `cells_` gives -1. The tests use that for a hidden
    // camera: with cells {1, 2, 3, 5}, camera 4 has no cell and yet has a mark slot.
    int CellOf(int camera) const override {
        for (size_t i = 0; i < cells_.size(); ++i)
            if (cells_[i] == camera) return static_cast<int>(i);
        return -1;
    }
    // The range is tested before the cast, since a negative cell would turn into a huge index.
    int CameraAtCell(int cell) const override {
        return cell >= 0 && cell < CellCount() ? cells_[static_cast<size_t>(cell)] : -1;
    }
    int CellCount() const override { return static_cast<int>(cells_.size()); }
    // `at` throws for a number beyond `count_`, so a selection that touches the mark of a camera
    // outside the grid fails the test instead of reading stray memory.
    bool Marked(int camera) const override { return marks_.at(static_cast<size_t>(camera)); }
    void SetMarked(int camera, bool m) override { marks_.at(static_cast<size_t>(camera)) = m; }

    // Goes by camera number, not by cell, so the result is ascending whatever the grid order, and
    // it includes marked cameras that have no cell.
    std::vector<int> MarkedList() const {
        std::vector<int> out;
        for (int c = 1; c <= count_; ++c)
            if (Marked(c)) out.push_back(c);
        return out;
    }

  private:
    int count_;
    std::vector<int> cells_;
    std::vector<bool> marks_;
};

const Modifiers kNone{};
// The flags are positional: shift, alt, ctrl. The row "shift wins over ctrl" spells out {true,
// false, true} in the same order.
const Modifiers kShift{true, false, false};
const Modifiers kCtrl{false, false, true};
const Modifiers kAlt{false, true, false};

TEST(CameraSelection, ClicksByButtonAndModifier) {
    struct Case {
        const char* name;
        std::vector<int> marked_before;
        // 0 stands for no current camera, as in the row where shift marks only the clicked one.
        int current;
        int clicked;
        GridButton button;
        Modifiers modifiers;
        Action action;
        std::vector<int> marked_after;
    };
    // Cells in reading order hold cameras 1..8; camera 3 is current and marked.
    const Case cases[] = {
        {"shift three cells on marks four",
         {3},
         3,
         6,
         GridButton::Left,
         kShift,
         Action::Marks,
         {3, 4, 5, 6}},
        {"shift backwards", {3}, 3, 1, GridButton::Left, kShift, Action::Marks, {1, 2, 3}},
        {"shift on a marked camera changes nothing",
         {3, 6},
         3,
         6,
         GridButton::Left,
         kShift,
         Action::Marks,
         {3, 6}},
        {"shift without a current camera marks the clicked one",
         {},
         0,
         5,
         GridButton::Left,
         kShift,
         Action::Marks,
         {5}},
        {"ctrl toggles on", {3}, 3, 7, GridButton::Left, kCtrl, Action::Marks, {3, 7}},
        {"ctrl toggles off", {3, 7}, 3, 7, GridButton::Left, kCtrl, Action::Marks, {3}},
        {"shift wins over ctrl",
         {3},
         3,
         4,
         GridButton::Left,
         {true, false, true},
         Action::Marks,
         {3, 4}},
        {"plain click selects, marks untouched until the forms update",
         {3},
         3,
         5,
         GridButton::Left,
         kNone,
         Action::Select,
         {3}},
        {"alt alone is a plain click", {3}, 3, 5, GridButton::Left, kAlt, Action::Select, {3}},
        {"right button pops up the menu",
         {3},
         3,
         5,
         GridButton::Right,
         kShift,
         Action::PopupMenu,
         {3}},
        {"outside the cameras", {3}, 3, 9, GridButton::Left, kShift, Action::Nothing, {3}},
        {"no camera", {3}, 3, 0, GridButton::Left, kNone, Action::Nothing, {3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new grid for each row, so marks left by one click can't reach the next.
        FakeCameras cams(8, {1, 2, 3, 4, 5, 6, 7, 8});
        for (int m : c.marked_before) cams.SetMarked(m, true);
        CameraSelection sel(cams);
        const GridClick click = sel.MouseDown(c.clicked, c.button, c.modifiers, c.current);
        EXPECT_EQ(click.action, c.action);
        EXPECT_EQ(cams.MarkedList(), c.marked_after);
        // The previous camera is checked only for clicks that did something; for a click on no
        // camera the table makes no demand on it.
        if (c.action != Action::Nothing) {
            EXPECT_EQ(sel.PreviousCamera(), c.current);
        }
    }
}

// Camera 2 sits in cell 1 and camera 1 in cell 3, so the range is cells 1 to 3 with cameras 2, 7
// and 1. A range by number would miss camera 7. `changed` keeps the cell order, while MarkedList
// sorts by number.
TEST(CameraSelection, ShiftRangeFollowsCellsNotNumbers) {
    // Grid order 4, 2, 7, 1; camera 5 has no cell.
    FakeCameras cams(7, {4, 2, 7, 1});
    CameraSelection sel(cams);
    const GridClick click = sel.MouseDown(1, GridButton::Left, kShift, 2);
    EXPECT_EQ(cams.MarkedList(), (std::vector<int>{1, 2, 7}));
    EXPECT_EQ(click.changed, (std::vector<int>{2, 7, 1}));
}

TEST(CameraSelection, PlainClickThenMarkOnlyLeavesOneMark) {
    FakeCameras cams(5, {1, 2, 3, 4, 5});
    for (int c : {1, 2, 4}) cams.SetMarked(c, true);
    CameraSelection sel(cams);
    ASSERT_EQ(sel.MouseDown(3, GridButton::Left, kNone, 1).action, Action::Select);
    // The result names each camera whose mark flipped: 1, 2 and 4 lose theirs and 3 gains one.
    // Camera 5 was unmarked and stays so, hence its absence. The second call below finds nothing
    // to flip and returns an empty list.
    EXPECT_EQ(sel.MarkOnly(3), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(cams.MarkedList(), (std::vector<int>{3}));
    EXPECT_TRUE(sel.MarkOnly(3).empty());
}

TEST(CameraSelection, ArrowKeys) {
    FakeCameras cams(5, {3, 1, 5, 2});  // camera 4 has no cell
    CameraSelection sel(cams);
    const struct {
        GridKey key;
        Modifiers modifiers;
        int current;
        // Empty when the key moves nowhere; `gate` is then not compared.
        std::optional<int> target;
        bool gate;
    } cases[] = {
        {GridKey::Up, kNone, 3, std::nullopt, false},  // first cell: nothing before
        {GridKey::Up, kNone, 1, 3, false},
        {GridKey::Down, kNone, 1, 5, false},
        {GridKey::Down, kNone, 2, std::nullopt, false},  // last cell
        {GridKey::Down, kNone, 4, std::nullopt, false},  // current without a cell
        {GridKey::Up, kCtrl, 5, 1, true},                // camera 1, whatever its cell
        {GridKey::Down, kCtrl, 3, 2, true},              // the camera of the last cell
        {GridKey::Down, kAlt, 3, 2, true},
        {GridKey::Up, kShift, 0, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current);
        const auto move = sel.Key(c.key, c.modifiers, c.current);
        // Must be an ASSERT: the lines below dereference `c.target`, which is only valid once both
        // sides are known to agree.
        ASSERT_EQ(move.has_value(), c.target.has_value());
        if (!move) continue;
        EXPECT_EQ(move->camera, *c.target);
        EXPECT_EQ(move->gate, c.gate);
    }
}

TEST(CameraSelection, MarkingCommandsTouchOnlyShownCameras) {
    FakeCameras cams(5, {1, 2, 3, 5});  // camera 4 hidden
    cams.SetMarked(4, true);
    cams.SetMarked(2, true);
    CameraSelection sel(cams);
    // The calls build on each other, so their order matters. Inverting flips the four shown
    // cameras: 2 goes off, 1, 3 and 5 come on, and hidden camera 4 keeps its mark. SelectAll then
    // has only camera 2 left to change, and SelectNone clears the shown four, leaving 4.
    EXPECT_EQ(sel.InvertSelection(), (std::vector<int>{1, 2, 3, 5}));
    EXPECT_EQ(cams.MarkedList(), (std::vector<int>{1, 3, 4, 5}));
    EXPECT_EQ(sel.SelectAll(), (std::vector<int>{2}));
    EXPECT_EQ(sel.SelectNone(), (std::vector<int>{1, 2, 3, 5}));
    EXPECT_EQ(cams.MarkedList(), (std::vector<int>{4}));
}

}  // namespace
