// Joystick 0 through SDL, with SDL's virtual joystick plugged in and out.
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/input/sdljoystick.h"

namespace vdl::platform {
namespace {

TEST(SdlJoystick, ReadsPositionsButtonsAndUnplug) {
    auto source = SdlJoystick::Open();
    ASSERT_NE(source, nullptr) << SDL_GetError();
    EXPECT_FALSE(source->Read().connected);
    // Two axes, two buttons and no hat.
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 2, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    // The test's own handle, used to drive the virtual device; the source under test reads it
    // separately.
    SDL_Joystick* stick = SDL_JoystickOpen(device);
    ASSERT_NE(stick, nullptr);
    ASSERT_EQ(SDL_JoystickSetVirtualAxis(stick, 0, -32768), 0);
    ASSERT_EQ(SDL_JoystickSetVirtualAxis(stick, 1, 32767), 0);
    ASSERT_EQ(SDL_JoystickSetVirtualButton(stick, 1, 1), 0);
    JoystickReading r = source->Read();
    EXPECT_TRUE(r.connected);
    // Axes are shifted by 32768 into an unsigned range: -32768 reads as 0, 0 as 32768 and 32767 as
    // 65535. SDL button 0 is button1.
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 65535);
    EXPECT_FALSE(r.button1);
    EXPECT_TRUE(r.button2);
    ASSERT_EQ(SDL_JoystickSetVirtualAxis(stick, 0, 0), 0);
    ASSERT_EQ(SDL_JoystickSetVirtualButton(stick, 0, 1), 0);
    r = source->Read();
    EXPECT_EQ(r.x, 32768);
    EXPECT_TRUE(r.button1);
    SDL_JoystickClose(stick);
    ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0);
    // The same source object must notice the unplugging without being reopened.
    EXPECT_FALSE(source->Read().connected);
}

}  // namespace
}  // namespace vdl::platform
