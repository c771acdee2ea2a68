#pragma once
// "Kuvan parannus": the picture enhancer's two values, "Leikkaa" (clip) and "Syvyys" (depth),
// each 1..40, on a stay-on-top tool window shared by the main window and the player. The window
// edits whichever pair of values it was last attached to and calls back on every change.
#include <functional>

#include <QPointer>
#include <QWidget>

class QSlider;
class QToolButton;

namespace vdl::ui {

class Timageproc final : public QWidget {
  public:
    // The two values the window edits: read when attached, written on every change.
    struct Values {
        std::function<int()> clip;
        std::function<int()> depth;
        std::function<void(int clip, int depth)> store;
    };

    explicit Timageproc(QWidget* parent = nullptr);

    // Sets the track bars from the values (without calling back) and edits them from now on.
    void AttachValues(Values values);
    // Called after every change of a value; errors it raises are ignored.
    std::function<void()> OnValuesChanged;
    // Shows the window with its left edge 5 pixels right of the button and its top 100 pixels
    // above the button's bottom edge.
    void ShowBeside(const QWidget& button);
    // "Sulje", and the player's close: no callback, hidden.
    void Detach();

  private:
    void Changed();

    QSlider* TrackBar1_ = nullptr;
    QSlider* TrackBar2_ = nullptr;
    Values values_;
    bool attaching_ = false;
};

}  // namespace vdl::ui
