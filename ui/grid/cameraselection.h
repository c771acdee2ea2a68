#pragma once
// The camera grid's selection rules without widgets: which camera a click or an arrow key
// makes current, and how Shift, Ctrl and the marking commands change the marks. The marks live
// in the cameras; this class reaches them through GridCameras. Camera numbers are one-based.
#include <optional>
#include <vector>

namespace vdl::ui {

// The cameras as the grid shows them.
class GridCameras {
  public:
    virtual ~GridCameras() = default;
    virtual int Count() const = 0;
    // The camera's cell (0.. in reading order), -1 when it has none or does not exist.
    virtual int CellOf(int camera) const = 0;
    // The camera in the cell, -1 when none.
    virtual int CameraAtCell(int cell) const = 0;
    // The number of cells that show a camera.
    virtual int CellCount() const = 0;
    virtual bool Marked(int camera) const = 0;
    virtual void SetMarked(int camera, bool marked) = 0;
};

// The modifiers of the event being handled: taken from the event itself, never from a state
// remembered from an earlier key event, which is stale once the mouse moved to another window.
struct Modifiers {
    bool shift = false;
    bool alt = false;
    bool ctrl = false;
    bool Any() const { return shift || alt || ctrl; }
};

enum class GridButton { Left, Right, Middle };

struct GridClick {
    enum class Action {
        Nothing,    // outside the cameras
        PopupMenu,  // right button: the grid's menu
        Marks,      // Shift or Ctrl: only marks changed
        Select,     // plain click: gate, select, update the forms, begin a drag
    };
    Action action = Action::Nothing;
    int camera = 0;
    std::vector<int> changed;  // cameras whose mark changed, to repaint
};

struct KeyMove {
    int camera = 0;     // the camera to select
    bool gate = false;  // the operator gate is passed first (jumps with a modifier)
};

enum class GridKey { Up, Down };

class CameraSelection {
  public:
    explicit CameraSelection(GridCameras& cameras) : cameras_(cameras) {}

    bool Valid(int camera) const { return camera >= 1 && camera <= cameras_.Count(); }

    // A mouse press on camera n's cell while current is the current camera.
    GridClick MouseDown(int n, GridButton button, Modifiers modifiers, int current);
    // The anchor of Shift selections: the current camera at the last click.
    int PreviousCamera() const { return previous_; }

    // Up and down through grid order; with a modifier to the first camera or the last cell.
    std::optional<KeyMove> Key(GridKey key, Modifiers modifiers, int current) const;

    // Makes n the only marked camera among those with a cell; returns the changed cameras.
    std::vector<int> MarkOnly(int n);
    std::vector<int> SelectAll();
    std::vector<int> SelectNone();
    std::vector<int> InvertSelection();

  private:
    template <typename F>
    std::vector<int> ChangeShown(F want);

    GridCameras& cameras_;
    int previous_ = 0;
};

}  // namespace vdl::ui
