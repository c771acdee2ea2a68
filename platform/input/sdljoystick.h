#pragma once
// Joystick 0 through SDL2: its game-controller API when SDL has a mapping for the device, its
// plain joystick API otherwise. Positions come as 0..65535 (SDL's axis + 32768), with the first
// two buttons (a game controller's A and B). SDL is started for the joystick only, and without
// its signal handlers, so SIGTERM and SIGINT stay the station's. Main thread.
#include <memory>

namespace vdl::platform {

struct JoystickReading {
    bool connected = false;
    int x = 32768;
    int y = 32768;
    bool button1 = false;
    bool button2 = false;
};

class SdlJoystick {
  public:
    // Starts SDL's joystick part; nullptr when SDL cannot.
    static std::unique_ptr<SdlJoystick> Open();
    ~SdlJoystick();
    SdlJoystick(const SdlJoystick&) = delete;
    SdlJoystick& operator=(const SdlJoystick&) = delete;

    // Looks for devices plugged in or out, and reads joystick 0.
    JoystickReading Read();

  private:
    SdlJoystick() = default;
    void Close();

    void* controller_ = nullptr;  // SDL_GameController*
    void* joystick_ = nullptr;    // SDL_Joystick* (without a mapping)
    int instance_ = -1;           // the open device's instance id
};

}  // namespace vdl::platform
