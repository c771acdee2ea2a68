#include "ui/desktopopen.h"

#include <unistd.h>

#include <QSocketNotifier>

#include "alarms/actions/detachedprocess.h"

namespace vdl::ui {

namespace {

using vdl::alarms::ProcessEnd;

// xdg-open's exit codes when it found no way to open the file: 3 "a required tool could not be
// found" (no application, no browser) and 4 "the action failed" (the desktop's own opener,
// gio or kde-open, had none).
constexpr int kNoMethod = 3;
constexpr int kActionFailed = 4;

bool NoApplication(const ProcessEnd& end) {
    if (end.kind == ProcessEnd::Kind::kNotRun) return true;
    return end.kind == ProcessEnd::Kind::kExited &&
           (end.value == kNoMethod || end.value == kActionFailed);
}

// The watch of one start: owns the report pipe's read end.
class EndWatch final : public QSocketNotifier {
  public:
    EndWatch(int fd, QObject* parent) : QSocketNotifier(fd, QSocketNotifier::Read, parent) {}
    ~EndWatch() override {
        setEnabled(false);
        ::close(static_cast<int>(socket()));
    }
};

}  // namespace

void DesktopOpen::Open(const std::string& path, std::function<void()> no_application) {
    const auto started = vdl::alarms::StartWatchedProcess("xdg-open", {path});
    if (started.end_fd < 0) {
        if (no_application) no_application();
        return;
    }
    auto* watch = new EndWatch(started.end_fd, this);
    ++watching_;
    connect(watch, &QSocketNotifier::activated, this,
            [this, watch, no_application = std::move(no_application)] {
                // Read once: a closed pipe stays readable.
                watch->setEnabled(false);
                --watching_;
                const auto end = vdl::alarms::ReadProcessEnd(static_cast<int>(watch->socket()));
                // The message may open a loop of its own: it runs on a copy, the watch goes
                // once control is back in this loop.
                const auto tell = no_application;
                watch->deleteLater();
                if (end && NoApplication(*end) && tell) tell();
            });
}

}  // namespace vdl::ui
