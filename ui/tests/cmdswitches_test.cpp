/*
 * Checks how switches are recognised among the program's parameters and what start-up settings
 * they give. A parameter matches when it begins with the switch, in any letter case.
 */
#include "ui/cmdswitches.h"

#include <gtest/gtest.h>

namespace {

using vdl::ui::CommandSwitches;
using vdl::ui::HasCmdSwitch;

TEST(CmdSwitches, MatchesAnyCaseAndTrailingCharacters) {
    struct Case {
        std::string param;
        const char* sw;
        bool present;
    };
    // The negative rows fail for different reasons: a plain letter in place of Ä, a parameter
    // shorter than the switch, and a switch that isn't at the start.
    const Case cases[] = {
        {"-AUTOKÄYNNISTYS", vdl::ui::kSwitchAutostart, true},
        {"-autokäynnistys", vdl::ui::kSwitchAutostart, true},  // Unicode lower case of Ä
        {"-AutoKäynnistysX", vdl::ui::kSwitchAutostart, true},
        {"-autokaynnistys", vdl::ui::kSwitchAutostart, false},
        {"-AUTOKÄYNN", vdl::ui::kSwitchAutostart, false},
        {"-pienennä", vdl::ui::kSwitchMinimise, true},
        {"-hälytykset", vdl::ui::kSwitchAlarms, true},
        {"-autodelayed", vdl::ui::kSwitchAutoDelay, true},
        {"x-nopassword", vdl::ui::kSwitchNoPassword, false},
    };
    // The leading "other" makes the search go past the first parameter.
    for (const auto& c : cases)
        EXPECT_EQ(HasCmdSwitch({"other", c.param}, c.sw), c.present) << c.param << " " << c.sw;
}

// The delay switch alone also turns autostart on.
TEST(CmdSwitches, AutoDelayStartsAllAfterTwentySeconds) {
    const auto s = CommandSwitches::Read({"-autodelay"});
    EXPECT_TRUE(s.autostart);
    EXPECT_EQ(s.StageTwoDelayMs(), 20000);
    const auto plain = CommandSwitches::Read({"-AUTOKÄYNNISTYS"});
    EXPECT_TRUE(plain.autostart);
    EXPECT_EQ(plain.StageTwoDelayMs(), 1000);
    EXPECT_FALSE(CommandSwitches::Read({}).autostart);
}

}  // namespace
