#pragma once
// Opening a file with the desktop's own application (xdg-open) without waiting for it. xdg-open
// runs detached: on a desktop without its own opener it runs the viewer itself and ends only
// when the viewer is closed. Its end is learned later, on this object's thread, when the
// watcher's report arrives through the event loop; closing the station waits for nothing.
#include <functional>
#include <string>

#include <QObject>

namespace vdl::ui {

class DesktopOpen final : public QObject {
  public:
    explicit DesktopOpen(QObject* parent = nullptr) : QObject(parent) {}

    // Starts xdg-open with the path. `no_application` runs (on this object's thread, from the
    // event loop) when xdg-open could not be run or found no application that opens the file;
    // an application that opened it, and every other end, says nothing.
    void Open(const std::string& path, std::function<void()> no_application);
    // Starts whose end has not been learned yet.
    int Watching() const { return watching_; }

  private:
    int watching_ = 0;
};

}  // namespace vdl::ui
