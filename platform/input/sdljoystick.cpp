/*
 * Polls the first device SDL lists and turns its state into one reading. Each Read refreshes SDL,
 * drops a stale handle, opens a device if none is held, then samples it. At most one of the two
 * handles is set at a time, and instance_ tells which device it belongs to.
 */
#include "platform/input/sdljoystick.h"

#include <SDL.h>

namespace vdl::platform {

namespace {

// Widened to int before the shift: -32768 gives 0, 0 gives 32768 and 32767 gives 65535.
int Position(Sint16 axis) { return static_cast<int>(axis) + 32768; }

}  // namespace

std::unique_ptr<SdlJoystick> SdlJoystick::Open() {
    // Both hints go in before SDL starts; the second keeps input coming while no SDL window has
    // focus.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) return nullptr;
    return std::unique_ptr<SdlJoystick>(new SdlJoystick());
}

SdlJoystick::~SdlJoystick() {
    // The device has to be closed while its subsystem is still running.
    Close();
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
}

void SdlJoystick::Close() {
    if (controller_ != nullptr) SDL_GameControllerClose(static_cast<SDL_GameController*>(controller_));
    if (joystick_ != nullptr) SDL_JoystickClose(static_cast<SDL_Joystick*>(joystick_));
    controller_ = nullptr;
    joystick_ = nullptr;
    instance_ = -1;
}

JoystickReading SdlJoystick::Read() {
    SDL_JoystickUpdate();  // also finds devices plugged in or out
    SDL_GameControllerUpdate();
    // Device 0 changed (unplugged, or another one is first now): start again.
    const bool have = controller_ != nullptr || joystick_ != nullptr;
    // A replugged device gets a new instance id, so even the same stick is reopened.
    if (have && (SDL_NumJoysticks() < 1 || SDL_JoystickGetDeviceInstanceID(0) != instance_))
        Close();
    if (controller_ == nullptr && joystick_ == nullptr && SDL_NumJoysticks() >= 1) {
        if (SDL_IsGameController(0))
            controller_ = SDL_GameControllerOpen(0);
        else
            joystick_ = SDL_JoystickOpen(0);
        // When opening fails both handles stay null, and the next Read tries again.
        if (controller_ != nullptr || joystick_ != nullptr)
            instance_ = SDL_JoystickGetDeviceInstanceID(0);
    }
    JoystickReading r;
    if (auto* c = static_cast<SDL_GameController*>(controller_)) {
        // The untouched reading means disconnected, centred and no button pressed.
        if (!SDL_GameControllerGetAttached(c)) return r;
        r.connected = true;
        r.x = Position(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX));
        r.y = Position(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
        r.button1 = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_A) != 0;
        r.button2 = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_B) != 0;
    } else if (auto* j = static_cast<SDL_Joystick*>(joystick_)) {
        if (!SDL_JoystickGetAttached(j)) return r;
        r.connected = true;
        r.x = Position(SDL_JoystickGetAxis(j, 0));
        r.y = Position(SDL_JoystickGetAxis(j, 1));
        r.button1 = SDL_JoystickGetButton(j, 0) != 0;
        r.button2 = SDL_JoystickGetButton(j, 1) != 0;
    }
    return r;
}

}  // namespace vdl::platform
