#pragma once
// "Pysäytän kamerat...": the small stay-on-top window shown while every camera stops, asking
// the operator to wait.
#include <chrono>

#include <QDialog>

class QLabel;

namespace vdl::ui {

inline constexpr const char* kWaitformLine =
    "Odota kunnes kamerat pysähtyvät. Tämä voi kestää jonkin aikaa...";

class Twaitform final : public QDialog {
  public:
    // How long ShowPainted waits for the window system at most, when it says nothing.
    static constexpr std::chrono::milliseconds kShowBound{3000};

    explicit Twaitform(QWidget* parent = nullptr);

    QString Line() const;

    // Shows the window and returns once its line is on the screen, once the window manager has
    // said that it keeps the window off the screen (no one would see it), or after `bound`. The
    // window system maps a window only after show() returns, and a paint before that reaches
    // no screen; the stop that follows holds the main thread, so the window must be painted
    // before it begins. Meanwhile events other than the operator's input run, and hand-offs
    // are served.
    void ShowPainted(std::chrono::milliseconds bound = kShowBound);

  private:
    QLabel* Label1_;
};

}  // namespace vdl::ui
