#pragma once
// What the recording player's logic asks of its window: show a picture, move the position
// slider, set the texts, run the timers, show a message. The window is in ui/; tests use a
// recording fake.
#include <string>

#include <QImage>

namespace vdl::rec {

enum class PlayerTimer { Slide, Next, Prev, Kickoff };

class PlayerView {
  public:
    virtual ~PlayerView() = default;
    // The picture to show, turned, enhanced and captioned already; the window fits it to its
    // box by the zoom mode and keeps it as the picture on show.
    virtual void ShowPicture(const QImage& picture) = 0;
    virtual void SetPosition(int percent) = 0;
    virtual void SetTimeText(const std::string& text) = 0;
    virtual void SetPlayDown(bool down) = 0;
    virtual void SetSpeed(int interval_ms, const std::string& hint) = 0;
    // Starts (true) or stops a timer; each runs once per start.
    virtual void SetTimer(PlayerTimer timer, bool on) = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual void ShowMessage(const std::string& text) = 0;
};

// A long operation's progress window ("Peru" cancels).
class ProgressSink {
  public:
    virtual ~ProgressSink() = default;
    // Clears the cancel flag, empties the label, puts the bar at 0 and shows the window.
    virtual void Begin(const std::string& caption) = 0;
    virtual void SetLabel(const std::string& text) = 0;
    virtual void SetBar(int percent) = 0;
    // Processes pending messages (so "Peru" can be pressed) and answers the cancel flag.
    virtual bool Cancelled() = 0;
    virtual void End() = 0;
};

}  // namespace vdl::rec
