#pragma once
// What the window system says about a top-level window while it is being shown. An X11 window
// manager may keep a window it was asked to map off the screen: on a desktop other than the
// current one (where it puts a window transient for one that lies there), iconic, or hidden. It
// then maps the window only when the operator goes there, and Qt never hears that the window is
// exposed; the properties the manager writes on the window when it takes it say so at once.
// Without X11 or without a window manager nothing is said here, and the window's exposure
// decides.
#include <memory>

class QWindow;

namespace vdl::ui {

class WindowShowWatch {
  public:
    // Made before the window is shown: it hears only what the window system says about this
    // showing, not what it left on the window from an earlier one.
    explicit WindowShowWatch(QWindow& window);
    ~WindowShowWatch();
    WindowShowWatch(const WindowShowWatch&) = delete;
    WindowShowWatch& operator=(const WindowShowWatch&) = delete;

    // True once the window manager has taken the window and keeps it off the screen for now.
    bool KeptOffScreen() const;
    // Returns once the window system has carried out every request sent to it so far (a paint
    // among them).
    void Sync() const;

  private:
    class X11;
    std::unique_ptr<X11> x11_;  // null when the application does not run on X11
};

}  // namespace vdl::ui
