#pragma once
// The quick bar's buttons as data: each stands for a camera (its number, the Tag) with the hint
// it was made with. The rules of the bar are those of a toolbar whose new buttons appear first:
// every add is followed by a move to the button's place, and a move shifts what the buttons
// stand for, not the buttons themselves. Main thread only.
#include <string>
#include <vector>

namespace vdl::ui {

struct QuickButton {
    int tag = 0;
    std::string hint;
    friend bool operator==(const QuickButton&, const QuickButton&) = default;
};

class QuickBarButtons {
  public:
    int Count() const { return static_cast<int>(buttons_.size()); }
    const QuickButton& At(int index) const { return buttons_.at(static_cast<std::size_t>(index)); }
    std::vector<int> Tags() const;

    // A new button first, as the toolbar places it.
    void AddCameraButton(int tag, std::string hint);
    void AppendCameraButton(int tag, std::string hint);
    void MoveButton(int from, int to);
    void RemoveButton(int index);
    void RemoveAllButtons() { buttons_.clear(); }

    // Drops. cameras are those a camera drag stands for (one, or the marked ones in ascending
    // number); hint_of makes each new button's hint.
    template <typename HintOf>
    void DropCamerasOnButton(const std::vector<int>& cameras, int target, HintOf hint_of) {
        if (target < 0 || target >= Count()) return;
        // Each lands directly after the target, so several end up after it newest first.
        for (int n : cameras) {
            AddCameraButton(n, hint_of(n));
            MoveButton(0, target + 1);
        }
    }
    template <typename HintOf>
    void DropCamerasOnBar(const std::vector<int>& cameras, HintOf hint_of) {
        for (int n : cameras) AppendCameraButton(n, hint_of(n));
    }
    // A button dropped on another: moving right puts it after the target, left before it.
    void DropButtonOnButton(int source, int target) { MoveButton(source, target); }
    void DropButtonOnBar(int source) { MoveButton(source, Count() - 1); }

  private:
    bool Valid(int index) const { return index >= 0 && index < Count(); }
    std::vector<QuickButton> buttons_;
};

}  // namespace vdl::ui
