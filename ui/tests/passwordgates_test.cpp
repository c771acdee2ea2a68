/*
 * Tests the password gates as a table of single checks and as two longer sequences. A gate
 * compares the scrambled text in the context's cache with the stored passwords, asks through the
 * prompter when the cache does not fit, and throws VdlError on refusal. The context is the state
 * the steps share: an entry changes the cache, and so decides whether the next gate asks. For that
 * reason the order of calls matters within a test, and each test builds its own context.
 */
#include "ui/passwordgates.h"

#include <gtest/gtest.h>

#include "engine/settings/tregconfig.h"
#include "platform/error.h"
#include "testing/scriptedprompter.h"

namespace {

using vdl::engine::tregconfig;
using vdl::platform::VdlError;
using vdl::testing::ScriptedPrompter;
using vdl::ui::PasswordGates;

// One row of the truth table: the switches, the stored passwords, what is cached before the
// gate, what the operator types (nullopt: no prompt expected; "<closed>": prompt closed), and
// the outcome.
struct Row {
    // Printed when a row fails. The generated test names hold only the row's index.
    const char* what;
    bool use_operator;
    bool use_admin;
    const char* stored_operator;
    const char* stored_admin;
    const char* cached;  // typed text whose scrambled form is in the cache
    std::optional<std::string> typed;
    bool admin_gate;  // else the operator gate
    bool accepted;
    const char* caption;  // expected prompt caption when one is asked
};

// Each Row becomes a test of its own, so one failing row does not hide the others.
class GateTable : public ::testing::TestWithParam<Row> {};

// Sets up the context from the row, runs one gate and checks three things: whether it threw, what
// it asked, and what it left in the cache.
TEST_P(GateTable, AsksOnlyWhenNeededAndRaisesOnRefusal) {
    const Row& r = GetParam();
    vdl::engine::tmaincontext context;
    context.Extra1.SetUseOperatorPassword(r.use_operator);
    context.Extra1.SetUseAdminPassword(r.use_admin);
    context.Extra1.SetOperatorPassword(tregconfig::ScrambleText(r.stored_operator));
    context.Extra1.SetAdminPassword(tregconfig::ScrambleText(r.stored_admin));
    context.CachedPassword = tregconfig::ScrambleText(r.cached);
    ScriptedPrompter prompter;
    // Counts only calls with true, so it tells whether the log-off command was switched on. An
    // accepted entry does that once and a refused one not at all.
    int logoff_shown = 0;
    PasswordGates gates(context, prompter, [&](bool on) { logoff_shown += on ? 1 : 0; });
    // nullopt has two meanings: in the row it says that no prompt is expected, while handed to
    // TypeNext it is a prompt closed without an answer. "<closed>" keeps them apart.
    if (r.typed) prompter.TypeNext(*r.typed == "<closed>" ? std::nullopt : r.typed);

    // The gates return nothing, so not throwing is what counts as accepted.
    bool accepted = true;
    try {
        if (r.admin_gate)
            gates.CheckAdminPassword();
        else
            gates.CheckOperatorPassword();
    } catch (const VdlError& e) {
        accepted = false;
        EXPECT_STREQ(e.what(), "Väärä salasana");
    }
    EXPECT_EQ(accepted, r.accepted) << r.what;
    const auto asked = prompter.Texts("password");
    if (r.typed) {
        // This has to stop the test on a wrong count, because the next line reads asked[0].
        ASSERT_EQ(asked.size(), 1u) << r.what;
        EXPECT_EQ(asked[0], r.caption) << r.what;
        // Whatever was typed is cached, refused entries too.
        const std::string typed = *r.typed == "<closed>" ? "" : *r.typed;
        EXPECT_EQ(context.CachedPassword, tregconfig::ScrambleText(typed)) << r.what;
        EXPECT_EQ(logoff_shown, r.accepted ? 1 : 0) << r.what;
    } else {
        EXPECT_TRUE(asked.empty()) << r.what;
    }
}

// The caption shows which password a gate wanted, so a row also fails when the right answer was
// asked for under the wrong prompt.
const char* const kAsk = "Kirjoita salasana";
const char* const kAskAdmin = "Kirjoita pääkäyttäjän salasana";

// gtest allows only letters, digits and underscores in these names, so the index is used and not
// the row's text with its spaces.
std::string RowName(const ::testing::TestParamInfo<Row>& info) {
    return "row" + std::to_string(info.index);
}

// The admin password opens both gates, the operator password only its own: "hauki" passes the
// operator gate, "kala" is refused at the admin gate. Case counts, so "Kala" is refused where
// "kala" is stored. New rows belong at the end, because the test names come from the position.
INSTANTIATE_TEST_SUITE_P(
    Passwords, GateTable,
    ::testing::Values(
        Row{"protection off", false, false, "kala", "hauki", "", std::nullopt, false, true, ""},
        Row{"empty stored user password equals the empty cache", true, false, "", "hauki", "",
            std::nullopt, false, true, ""},
        Row{"operator right", true, false, "kala", "hauki", "", "kala", false, true, kAsk},
        Row{"admin password opens the operator gate", true, false, "kala", "hauki", "", "hauki",
            false, true, kAsk},
        Row{"operator wrong", true, false, "kala", "hauki", "", "Kala", false, false, kAsk},
        Row{"operator closed prompt", true, false, "kala", "hauki", "", "<closed>", false, false,
            kAsk},
        Row{"cached operator password asks nothing", true, false, "kala", "hauki", "kala",
            std::nullopt, false, true, ""},
        Row{"wrong entry cached, empty stored: closing is accepted again", true, false, "", "hauki",
            "väärä", "<closed>", false, true, kAsk},
        Row{"admin only: operator command asks nothing", false, true, "kala", "hauki", "",
            std::nullopt, false, true, ""},
        Row{"admin only: change asks the admin password", false, true, "kala", "hauki", "", "hauki",
            true, true, kAskAdmin},
        Row{"user password does not open the admin gate", false, true, "kala", "hauki", "", "kala",
            true, false, kAskAdmin},
        Row{"user password cached: admin gate still asks", true, true, "kala", "hauki", "kala",
            "hauki", true, true, kAskAdmin},
        Row{"admin cached: nothing asked", true, true, "kala", "hauki", "hauki", std::nullopt, true,
            true, ""},
        Row{"no admin password: the empty cache does not pass the operator gate", true, false,
            "kala", "", "", "", false, false, kAsk}),
    RowName);

// With both switches on and nothing cached, one call to the admin gate goes through two prompts.
// "kala" satisfies the operator part but not the admin part, so the second prompt follows.
TEST(PasswordGates, AdminGateAsksOperatorFirstThenAdmin) {
    vdl::engine::tmaincontext context;
    context.Extra1.SetUseOperatorPassword(true);
    context.Extra1.SetUseAdminPassword(true);
    context.Extra1.SetOperatorPassword(tregconfig::ScrambleText("kala"));
    context.Extra1.SetAdminPassword(tregconfig::ScrambleText("hauki"));
    ScriptedPrompter prompter;
    PasswordGates gates(context, prompter, {});
    prompter.TypeNext("kala");
    prompter.TypeNext("hauki");
    gates.CheckAdminPassword();
    EXPECT_EQ(prompter.Texts("password"),
              (std::vector<std::string>{"Kirjoita salasana", "Kirjoita pääkäyttäjän salasana"}));
    // Further changes ask nothing until log-off.
    gates.CheckAdminPassword();
    // "hauki" replaced "kala" in the cache and opens both gates, so the count stays at 2.
    EXPECT_EQ(prompter.Count("password"), 2);
    gates.LogOffAdministrator1Click();
    EXPECT_TRUE(context.CachedPassword.empty());
    // Logging off emptied the cache, so even the operator gate has to ask again, which makes the
    // third prompt.
    prompter.TypeNext("kala");
    EXPECT_NO_THROW(gates.CheckOperatorPassword());
    EXPECT_EQ(prompter.Count("password"), 3);
}

TEST(PasswordGates, StartupGateAlwaysAsksAndSuspensionLeavesTheSettingAlone) {
    vdl::engine::tmaincontext context;
    context.Extra1.SetUseStartupPassword(true);
    context.Extra1.SetUseOperatorPassword(true);
    context.Extra1.SetOperatorPassword(tregconfig::ScrambleText("kala"));
    context.Extra1.SetAdminPassword(tregconfig::ScrambleText("hauki"));
    // The right operator password is cached beforehand, to show that the start-up gate asks in
    // spite of it.
    context.CachedPassword = tregconfig::ScrambleText("kala");
    ScriptedPrompter prompter;
    PasswordGates gates(context, prompter, {});
    prompter.TypeNext("ahven");
    EXPECT_THROW(gates.CheckStartupPassword(), VdlError);
    EXPECT_EQ(prompter.Count("password"), 1);

    {
        // The gate is suspended for as long as this object lives. The refused "ahven" is in the
        // cache and would otherwise lead to a prompt, for which no answer is scripted.
        PasswordGates::Suspension suspended(gates);
        EXPECT_NO_THROW(gates.CheckOperatorPassword());  // the refused cache is not asked
        EXPECT_TRUE(context.Extra1.UseOperatorPassword());
    }
    // Leaving the block ended the suspension, so the gate asks and refuses again without anyone
    // switching it back on.
    prompter.TypeNext("ahven");
    EXPECT_THROW(gates.CheckOperatorPassword(), VdlError);
}

}  // namespace
