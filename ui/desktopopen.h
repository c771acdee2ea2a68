#pragma once
// Opening a file with the desktop's own application (xdg-open) without waiting for it. xdg-open
// runs detached: on a desktop without its own opener it runs the viewer itself and ends only
// when the viewer is closed. Its end is learned later, on this object's thread, when the
// watcher's report arrives through the event loop; closing the station waits for nothing.
#include <functional>
#include <string>
#include <vector>

#include <QObject>

namespace vdl::ui {

class DesktopOpen final : public QObject {
  public:
    explicit DesktopOpen(QObject* parent = nullptr) : QObject(parent) {}

    // Starts xdg-open with the path. `no_application` runs (on this object's thread, from the
    // event loop) when xdg-open could not be run or when no application could open the file;
    // an application that opened it, whatever its own end, and every other end say nothing.
    void Open(const std::string& path, std::function<void()> no_application);
    // Starts whose outcome has not been learned yet.
    int Watching() const { return watching_; }

  private:
    // xdg-open gave up: "no application", unless the desktop database names one for the
    // file's type whose program exists. xdg-open ends the same way when it found nothing and
    // when the application it ran failed (or was killed) after it had opened the file.
    void AskForApplication(const std::string& path, std::function<void()> no_application);
    // Runs xdg-mime with args, detached; `answered` gets the first line of its output (empty
    // when it printed none or could not be run), from the event loop.
    void Ask(const std::vector<std::string>& args,
             std::function<void(const std::string&)> answered);

    int watching_ = 0;
};

}  // namespace vdl::ui
