#pragma once
// The main window's pan-tilt-zoom side: the senders and their camera source, the PTZ window
// (ptzbtn "PTZ kontrollit") and the extra-function panel (udbutton) on ToolBar2, the left
// press on the live picture (click-to-centre), the wheel over it (zoom) and the joystick timer
// Timer1. Made once the camera manager exists; main thread only.
#include <functional>
#include <memory>
#include <string>

#include <QObject>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "engine/ptz/joystickptz.h"
#include "engine/ptz/ptzcamerasource.h"
#include "engine/ptz/ptzsender.h"
#include "platform/input/sdljoystick.h"
#include "ui/ptz/ptzsettings.h"
#include "ui/ptz/tptzctl.h"
#include "ui/ptz/tuserdefined.h"

namespace vdl::engine {
class twebcammanager;
}

namespace vdl::ui {

class LiveView;

// The top-left corner for a window of wanted's size that lies inside area, moved from wanted
// as little as possible (an empty area leaves it where it is). Larger than the area: its top
// left corner stays inside.
QPoint PlaceInside(const QRect& wanted, const QRect& area);

class PtzControls final : public QObject {
    Q_OBJECT

  public:
    static constexpr int kJoystickMs = 100;

    struct Hooks {
        std::function<bool()> operator_gate;  // true: the operator may go on
        std::function<void(const std::string&)> show_message;
        std::function<void(const std::string&)> open_url;
        std::function<void(bool)> wait_cursor;
    };

    PtzControls(vdl::engine::tmaincontext& context, vdl::engine::twebcammanager& manager,
                QToolBar& toolbar, LiveView& live_view, Hooks hooks, QWidget* window);
    ~PtzControls() override;

    vdl::engine::PtzSender& Sender() { return *sender_; }
    Tptzctl& PtzWindow() { return *ptzctl_; }
    Tuserdefined& UserDefined() { return *userdefined_; }
    QToolButton& PtzButton() { return *ptzbtn_; }
    QToolButton& UdButton() { return *udbutton_; }
    QTimer& Timer1() { return timer1_; }

    // The start-up step: Timer1 runs (and SDL starts) only when the joystick is on.
    void StartJoystickTimer(bool on);
    // The current camera changed (Tsupamain.UpdateCameraForms): both windows follow it.
    void UpdateCameraForms();
    void ptzbtnClick();
    void udbuttonClick();
    void Timer1Timer();
    // The status panel's patrol button (operator gate) and the prompt-free patrol switch that
    // also sets that button when n is the current camera.
    void SetPatrolButton(QToolButton* patrolbtn);
    void patrolbtnClick();
    bool SetCameraPatrol(int n, bool on);
    // Where the wheel over the live picture goes; true when it was taken.
    bool AppMessageHook(QObject* watched, QEvent* event);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool OverLivePicture(QObject* watched) const;

    vdl::engine::tmaincontext& context_;
    vdl::engine::twebcammanager& manager_;
    LiveView& live_view_;
    QToolButton* patrolbtn_ = nullptr;
    Hooks hooks_;
    vdl::engine::ManagerPtzSource source_;
    std::unique_ptr<vdl::engine::PtzSender> sender_;
    Tptzctl* ptzctl_ = nullptr;
    Tuserdefined* userdefined_ = nullptr;
    QToolButton* ptzbtn_ = nullptr;
    QToolButton* udbutton_ = nullptr;
    // A window placed beside its button, and whether its frame was still a guess then.
    struct Placing {
        QWidget* window = nullptr;
        QWidget* button = nullptr;
        int above = 0;
        bool awaiting_frame = false;
    };
    void Place(Placing& placing);
    // At the first exposure after a placement: placed again with the frame the window
    // manager gave it.
    bool PlaceOnceFramed(QObject* watched, QEvent* event);

    // Set at start, cleared when the PTZ window is first placed.
    bool ptz_unplaced_ = true;
    Placing ptz_placing_;
    Placing ud_placing_;
    QTimer timer1_;
    vdl::engine::JoystickPtz joystick_;
    std::unique_ptr<vdl::platform::SdlJoystick> sdl_;
};

}  // namespace vdl::ui
