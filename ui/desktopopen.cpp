#include "ui/desktopopen.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

#include <QSocketNotifier>

#include "alarms/actions/detachedprocess.h"
#include "ui/desktopentry.h"

namespace vdl::ui {

namespace {

using vdl::alarms::ProcessEnd;

// xdg-open's exit codes when it did not open the file: 3 "a required tool could not be found"
// (it tried every way down to the browsers) and 4 "the action failed" (the desktop's opener or
// the application it ran failed).
constexpr int kNoMethod = 3;
constexpr int kActionFailed = 4;

// xdg-mime answers in a line.
constexpr std::size_t kMaxAnswer = 4096;

bool GaveUp(const ProcessEnd& end) {
    return end.kind == ProcessEnd::Kind::kExited &&
           (end.value == kNoMethod || end.value == kActionFailed);
}

// xdg-open looks in the desktop database only with a display to show an application on.
bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

// The watch of one pipe from a started program: owns the pipe's read end.
class PipeWatch final : public QSocketNotifier {
  public:
    PipeWatch(int fd, QObject* parent) : QSocketNotifier(fd, QSocketNotifier::Read, parent) {}
    ~PipeWatch() override {
        setEnabled(false);
        ::close(Fd());
    }
    int Fd() const { return static_cast<int>(socket()); }
};

// Reads what the pipe holds now into `text` (up to kMaxAnswer, the rest is drained); true once
// the writer has ended.
bool ReadAvailable(int fd, std::string& text) {
    char buf[1024];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            const std::size_t room = kMaxAnswer - std::min(kMaxAnswer, text.size());
            text.append(buf, std::min(room, static_cast<std::size_t>(n)));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return !(n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
    }
}

}  // namespace

void DesktopOpen::Open(const std::string& path, std::function<void()> no_application) {
    const auto started = vdl::alarms::StartWatchedProcess("xdg-open", {path});
    if (started.end_fd < 0) {
        if (no_application) no_application();
        return;
    }
    auto* watch = new PipeWatch(started.end_fd, this);
    ++watching_;
    connect(watch, &QSocketNotifier::activated, this,
            [this, watch, path, no_application = std::move(no_application)] {
                // Read once: a closed pipe stays readable.
                watch->setEnabled(false);
                --watching_;
                const auto end = vdl::alarms::ReadProcessEnd(watch->Fd());
                // The message may open a loop of its own: it runs on a copy, the watch goes
                // once control is back in this loop.
                const auto tell = no_application;
                watch->deleteLater();
                if (!end || !tell) return;
                if (end->kind == ProcessEnd::Kind::kNotRun)
                    tell();
                else if (GaveUp(*end))
                    AskForApplication(path, tell);
            });
}

void DesktopOpen::AskForApplication(const std::string& path, std::function<void()> no_application) {
    if (!HasDisplay()) {
        no_application();
        return;
    }
    // The file's type and that type's application, both asked of xdg-mime as xdg-open asks.
    Ask({"query", "filetype", path}, [this, no_application](const std::string& filetype) {
        const std::string type = filetype.substr(0, filetype.find(';'));
        if (type.empty()) {
            no_application();
            return;
        }
        Ask({"query", "default", type}, [no_application](const std::string& id) {
            const auto entry = FindDesktopEntry(id);
            if (!entry || !EntryProgramExists(*entry)) no_application();
        });
    });
}

void DesktopOpen::Ask(const std::vector<std::string>& args,
                      std::function<void(const std::string&)> answered) {
    const auto started = vdl::alarms::StartCapturedProcess("xdg-mime", args);
    if (started.out_fd < 0) {
        answered({});
        return;
    }
    auto* watch = new PipeWatch(started.out_fd, this);
    ++watching_;
    connect(watch, &QSocketNotifier::activated, this,
            [this, watch, answer = std::string(), answered = std::move(answered)]() mutable {
                if (!ReadAvailable(watch->Fd(), answer)) return;
                watch->setEnabled(false);
                --watching_;
                // The callback may open a loop of its own: it runs on a copy, the watch goes
                // once control is back in this loop.
                const auto call = answered;
                watch->deleteLater();
                // The answer is its first line.
                std::string line = answer.substr(0, answer.find('\n'));
                while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
                    line.pop_back();
                call(line);
            });
}

}  // namespace vdl::ui
