// The preferences commands headless: the password flows, the registry-root copy and its report,
// the confirmation (captions file, snapshot, vdlpro.ini, restart message) and the steps after
// the dialog, with the dialog itself scripted through its hook.
#include "ui/preferences/preferencescommand.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/preferences/captionsettingsfile.h"
#include "engine/settings/tregconfig.h"
#include "platform/error.h"
#include "platform/registry.h"
#include "testing/scriptedprompter.h"
#include "testing/temphome.h"
#include "ui/preferences/passwordchange.h"
#include "ui/preferences/registryrootchoice.h"
#include "ui/regkeyini.h"

namespace {

namespace fs = std::filesystem;
using vdl::engine::tregconfig;
using vdl::platform::RegistryRoot;
using vdl::testing::ScriptedPrompter;
using vdl::ui::Answer;
using vdl::ui::PasswordKind;
using vdl::ui::PreferencesCommand;
using vdl::ui::PreferencesSession;

TEST(PasswordChange, FlowsFollowTheAnswers) {
    struct Case {
        const char* what;
        PasswordKind kind;
        const char* admin;  // the dialog's administrator password
        // Answers in the order the prompts take them. A nullopt stands for a prompt closed without
        // an answer, which ends the flow without a message.
        std::vector<std::optional<std::string>> typed;
        bool changed;
        // There is one caption for each typed answer, so a flow that fails early shows in a short
        // list: a wrong existing password stops after the first prompt.
        std::vector<std::string> captions;
        std::vector<std::string> messages;
    };
    // With an administrator password set, that password is asked for first, even when the user
    // password is the one to change, so "user behind admin" takes three answers. With none set,
    // the flow starts at the new password and its confirmation.
    const Case cases[] = {
        {"first admin password", PasswordKind::Administrator, "", {"uusi", "uusi"}, true,
         {"Kirjoita uusi pääkäyttäjän salasana", "Vahvista uusi pääkäyttäjän salasana"},
         {"Pääkäyttäjän salasana vaihdettu OK"}},
        {"wrong existing", PasswordKind::Administrator, "vanha", {"väärä"}, false,
         {"Kirjoita olemassaoleva pääkäyttäjän salasana"},
         {"Väärä pääkäyttäjän salasana - Yritä uudelleen"}},
        {"user behind admin", PasswordKind::User, "vanha", {"vanha", "k", "k"}, true,
         {"Kirjoita olemassaoleva pääkäyttäjän salasana", "Kirjoita uusi käyttäjän salasana",
          "Vahvista uusi käyttäjä salasana"},
         {"Käyttäjäsalasanan vaihto onnistui"}},
        {"mismatch", PasswordKind::User, "", {"a", "b"}, false,
         {"Kirjoita uusi käyttäjän salasana", "Vahvista uusi käyttäjä salasana"},
         {"Vahvistus epäonnistui; yritä uudelleen"}},
        {"empty ends silently", PasswordKind::Administrator, "", {"", ""}, false,
         {"Kirjoita uusi pääkäyttäjän salasana", "Vahvista uusi pääkäyttäjän salasana"}, {}},
        {"closed prompt", PasswordKind::User, "", {"x", std::nullopt}, false,
         {"Kirjoita uusi käyttäjän salasana", "Vahvista uusi käyttäjä salasana"}, {}},
    };
    for (const Case& c : cases) {
        ScriptedPrompter prompter;
        for (const auto& t : c.typed) prompter.TypeNext(t);
        // The starting value differs from all the typed answers, so a write on a refused path
        // would show in the comparison below.
        std::string password = "ennen";
        EXPECT_EQ(vdl::ui::ChangePassword(prompter, c.kind, c.admin, password), c.changed)
            << c.what;
        // On success the last answer, the confirmation, is also the new password.
        EXPECT_EQ(password, c.changed ? c.typed.back().value() : "ennen") << c.what;
        EXPECT_EQ(prompter.Texts("password"), c.captions) << c.what;
        EXPECT_EQ(prompter.Texts("message"), c.messages) << c.what;
        // A flow that ended too early would leave answers in the script.
        EXPECT_TRUE(prompter.ScriptUsedUp()) << c.what;
    }
}

TEST(RegistryRootChoice, IniKeepsOtherLinesAndSetsTheKey) {
    using vdl::ui::WithRegistryRootChoice;
    // Empty text gets both the section and the key.
    EXPECT_EQ(WithRegistryRootChoice("", true), "[regkey]\r\nregkeyroot=machine\r\n");
    // Section and key are found whatever their case. The section line keeps its spelling, the key
    // line is rewritten whole, and bare line feeds come out as CR LF.
    EXPECT_EQ(WithRegistryRootChoice("[a]\nx=1\n[RegKey]\nRegKeyRoot = machine\ny=2\n", false),
              "[a]\r\nx=1\r\n[RegKey]\r\nregkeyroot=user\r\ny=2\r\n");
    // A missing key goes in at the end of its own section. Added at the end of the text, it would
    // belong to [b].
    EXPECT_EQ(WithRegistryRootChoice("[regkey]\r\nother=1\r\n[b]\r\n", true),
              "[regkey]\r\nother=1\r\nregkeyroot=machine\r\n[b]\r\n");
}

// Gives the tests a context with untouched records, a prompter that answers from a script, and a
// temporary home and registry.
class Preferences : public vdl::testing::TempHome {
  protected:
    void SetUp() override {
        TempHome::SetUp();
        // The folder must exist before a session is confirmed, because globcap.dat and vdlpro.ini
        // are written straight into it.
        fs::create_directories(Home());
    }
    vdl::engine::tmaincontext context;
    ScriptedPrompter prompter;
    // Members are initialised in the order they are declared, so this one has to stay below the
    // context and the prompter it is built from.
    vdl::ui::PasswordGates gates{context, prompter, nullptr};
};

TEST_F(Preferences, ConfirmWritesCaptionsSnapshotAndRootChoice) {
    PreferencesSession session(context, prompter, Home());
    EXPECT_EQ(session.captions, vdl::engine::tcaptionsettingsrec{});  // no file yet
    session.captions.SetCaptionOn(true);
    // Each insertion adds the tag in angle brackets and a space: "" becomes "<CAMNAME> " and then
    // "<CAMNAME> <LONGTIME> ". That is why the expected template ends in a space.
    session.InsertCaptionTag("CAMNAME");
    session.InsertCaptionTag("LONGTIME");
    session.values.machine_root = true;
    // Confirm() returns a problem when a field is refused and nothing when the values are
    // accepted, so false means success here.
    ASSERT_FALSE(session.Confirm());
    EXPECT_TRUE(prompter.Texts("message").empty());  // nothing changed that needs a restart

    const auto on_disk = vdl::engine::LoadCaptionSettings(Home() / "globcap.dat");
    EXPECT_EQ(on_disk.Template(), "<CAMNAME> <LONGTIME> ");
    // The running program takes its captions from this snapshot, which must agree with the file
    // just written.
    EXPECT_EQ(*context.CaptionSettings.Get(), on_disk);
    EXPECT_EQ(vdl::ui::ReadRegistryRootChoice(Home() / "vdlpro.ini"), RegistryRoot::Machine);
    // A second session starts from the saved file and not from empty settings.
    EXPECT_EQ(PreferencesSession(context, prompter, Home()).captions, on_disk);
}

TEST_F(Preferences, CaptionFileThatCannotBeWrittenIsReportedAndStillApplies) {
    fs::create_directory(Home() / "globcap.dat");  // a folder where the file goes
    PreferencesSession session(context, prompter, Home());
    session.captions.SetTemplate("<CAMNAME>");
    // Makes the confirmation show the restart message, which is expected ahead of the report about
    // the file.
    session.MarkRestartNeeded();
    // A failed write is no refused field: the user gets a message, but the confirmation still
    // counts as accepted.
    ASSERT_FALSE(session.Confirm());
    EXPECT_EQ(prompter.Texts("message"),
              (std::vector<std::string>{vdl::ui::kRestartForChanges, "Ongelma tekstiä tallennettaessa"}));
    EXPECT_EQ(context.CaptionSettings.Get()->Template(), "<CAMNAME>");
}

TEST_F(Preferences, InvalidConfirmationStoresNothingAnywhere) {
    context.Extra1.SetSmtpServer("smtp.example.org");
    PreferencesSession session(context, prompter, Home());
    session.values.smtp_server = "other";
    session.values.day_of_month = "32";
    session.captions.SetTemplate("x");
    // Copied once the session exists, so that a change made by opening it is not blamed on
    // Confirm().
    const auto extra1 = context.Extra1;
    // 32 is past the last day of a month. The refusal names the day field and comes before
    // anything is stored, so the valid new server and captions are dropped too.
    EXPECT_EQ(session.Confirm()->control, "sEdit2");
    EXPECT_EQ(context.Extra1, extra1);
    EXPECT_FALSE(fs::exists(Home() / "globcap.dat"));
    EXPECT_FALSE(fs::exists(Home() / "vdlpro.ini"));
    EXPECT_EQ(context.CaptionSettings.Get()->Template(), "");
}

TEST_F(Preferences, TickingTheMachineRootCopiesOnlyOnYes) {
    // Puts settings under the user root, so that there is something to copy.
    tregconfig(RegistryRoot::User).WriteExtra1(context.Extra1);
    PreferencesSession session(context, prompter, Home());
    // The question comes up inside the click, so its answer has to be queued first.
    prompter.AnswerNext(Answer::No);
    session.regkeycbClick(true);
    EXPECT_FALSE(vdl::platform::KeyExists(RegistryRoot::Machine, vdl::engine::kSettingsKeyPath));
    prompter.AnswerNext(Answer::Yes);
    session.regkeycbClick(true);
    session.regkeycbClick(false);  // unticking asks nothing
    // Three clicks, two questions: one for the refused tick and one for the accepted tick.
    EXPECT_EQ(prompter.Texts("ask").size(), 2u);
    EXPECT_EQ(prompter.Texts("message"),
              std::vector<std::string>{"Asetukset kopioitu, käynnistä ohjelma uudelleen"});
    EXPECT_TRUE(vdl::platform::KeyExists(RegistryRoot::Machine, vdl::engine::kSettingsKeyPath));
    // Cancelling the dialog after the copy leaves vdlpro.ini alone.
    EXPECT_FALSE(fs::exists(Home() / "vdlpro.ini"));
}

TEST_F(Preferences, CopyIntoAReadOnlyMachineRootReportsItsFailure) {
    // Two values are stored for the copy to work on.
    tregconfig(RegistryRoot::User).WriteExtra1(context.Extra1);
    tregconfig(RegistryRoot::User).WriteConfig(context.Config);
    // The superuser writes through any mode: it gets a root on a file system nobody may
    // create folders in.
    fs::create_directories(MachineRegistry());
    // Read and search rights without write: the folder can be looked into, but nothing can be
    // created in it.
    fs::permissions(MachineRegistry(), fs::perms::owner_read | fs::perms::owner_exec);
    if (geteuid() == 0) setenv("VARDOLIN_REGISTRY_MACHINE", "/proc/self/vardolin-registry", 1);
    PreferencesSession session(context, prompter, Home());
    prompter.AnswerNext(Answer::Yes);
    session.regkeycbClick(true);
    // Restored before the assertion below, which leaves the test at once when it fails. The
    // temporary folder is then writable again either way.
    fs::permissions(MachineRegistry(), fs::perms::owner_all);
    const auto messages = prompter.Texts("message");
    ASSERT_EQ(messages.size(), 1u);
    // Just the beginning is compared, since the names of the failed values follow it.
    EXPECT_TRUE(messages[0].starts_with(vdl::ui::kSettingsCopyFailed)) << messages[0];
    EXPECT_NE(messages[0], vdl::ui::kSettingsCopied);
}

TEST_F(Preferences, CopyReportNamesTheValuesThatFailed) {
    EXPECT_EQ(vdl::ui::CopyReport({}), vdl::ui::kSettingsCopied);
    // An empty list is the success report. Otherwise the names follow the failure text, separated
    // by a comma and a space.
    EXPECT_EQ(vdl::ui::CopyReport({"CONFIG", "EXTRA1"}),
              std::string(vdl::ui::kSettingsCopyFailed) + "CONFIG, EXTRA1");
}

// The command with every hook recording its call.
class PreferencesCommandTest : public Preferences {
  protected:
    // The given function plays the dialog: it edits the session and returns true for a confirmed
    // round. The hooks hold the fixture's address, so the command must not outlive the test.
    PreferencesCommand MakeCommand(std::function<bool(PreferencesSession&, int)> edit) {
        PreferencesCommand::Hooks h;
        // Captured by copy, because the parameter is gone by the time the command calls the hook.
        h.edit_preferences = [this, edit](PreferencesSession& s, int page) {
            trace.push_back("dialog " + std::to_string(page));
            return edit(s, page);
        };
        h.select_camera = [this](int n) { trace.push_back("select " + std::to_string(n)); };
        h.redisplay = [this] { trace.push_back("redisplay"); };
        // The grid on display stays 2x2, so a session that asks for three rows leads to "grid 3x2"
        // in the trace.
        h.grid_size = [] { return vdl::ui::GridSize{2, 2}; };
        h.fill_multi_cam_grid = [this](vdl::ui::GridSize g) {
            trace.push_back("grid " + std::to_string(g.rows) + "x" + std::to_string(g.cols));
        };
        h.joystick_timer = [this](bool on) { trace.push_back(on ? "joystick on" : "joystick off"); };
        h.stop_idle_meter = [this] { trace.push_back("idle stop"); };
        h.start_idle_meter = [this] { trace.push_back("idle start"); };
        h.apply_backup_settings = [this] {
            trace.push_back("apply backup");
            // The runner gets the record the registry now holds.
            vdl::engine::BackupSettingsImage stored;
            // Read at the moment of the call: this fails if the hook runs before the record has
            // been written to the registry.
            tregconfig(RegistryRoot::User).ReadBackupSettings(stored);
            EXPECT_EQ(stored, context.BackupSettings);
        };
        // Looks at the member on each call, so a test can change the answer after the command is
        // made.
        h.cameras_running = [this] { return cameras_running; };
        h.set_proxy = [this](const auto&, const auto& config) {
            trace.push_back("proxy " + config.ProxyServer());
        };
        h.edit_proxy = [this](vdl::ui::ProxyValues& v) {
            trace.push_back("proxy dialog");
            // Without a proxy_edit the dialog counts as cancelled.
            if (!proxy_edit) return false;
            proxy_edit(v);
            return true;
        };
        return PreferencesCommand(context, gates, prompter, Home(), std::move(h));
    }
    std::vector<std::string> trace;
    bool cameras_running = false;
    std::function<void(vdl::ui::ProxyValues&)> proxy_edit;
};

TEST_F(PreferencesCommandTest, ConfirmedRoundKeepsForeignBackupBytesAndRunsTheStepsInOrder) {
    context.BackupSettings.bytes[832] = 9;   // the rotation period the close relies on
    context.BackupSettings.bytes[851] = 1;   // hidden tool bars
    context.CurrentCamera = 3;
    context.Config.SetNoAutoTune(1);
    // The registry holds an older record: a reload would bring its zeros back.
    tregconfig(RegistryRoot::User).WriteBackupSettings(vdl::engine::BackupSettingsImage{});
    // Plays a user who changes five fields and presses OK.
    auto command = MakeCommand([](PreferencesSession& s, int) {
        s.values.joystick = true;
        s.values.mc_rows = 3;
        // The record holds the opposite sense: NoAutoTune was set to 1 above, and ticking this
        // must leave AutoTuneOff false.
        s.values.auto_tune = true;
        s.values.frame_pause = 250;
        s.values.quiet_frames = 7;
        // Confirm() returns nothing on success, so the negation gives true for a confirmed dialog.
        return !s.Confirm();
    });
    command.Preferences1Click();
    // The idle meter stops before the dialog opens on page 0 and starts again after the display
    // steps. The backup settings are applied last.
    EXPECT_EQ(trace, (std::vector<std::string>{"idle stop", "dialog 0", "select 3", "redisplay",
                                               "grid 3x2", "joystick on", "idle start",
                                               "apply backup"}));
    // The pages do not edit these two bytes. Taking the older registry record back into the
    // context would turn 9 and 1 into zeros.
    EXPECT_EQ(context.BackupSettings.bytes[832], 9);
    EXPECT_EQ(context.BackupSettings.bytes[851], 1);
    // The confirmed values also reach the live settings in the context, not just the stored
    // records.
    EXPECT_EQ(context.GlobalFramePause.load(), 250);
    EXPECT_FALSE(context.AutoTuneOff.load());
    EXPECT_EQ(context.QuietFrameCount.load(), 7);
    EXPECT_EQ(context.MultiCamRows, 3);
    vdl::engine::textra1rec extra1;
    tregconfig(RegistryRoot::User).ReadExtra1(extra1);
    EXPECT_EQ(extra1, context.Extra1);
}

TEST_F(PreferencesCommandTest, CancelledCaptionsRoundStillWritesAndKeepsTheGrid) {
    // A sender without an @ is erased when the preferences are opened.
    context.Extra1.SetMailFrom("no-at");
    // Returning false plays the Cancel button.
    auto command = MakeCommand([](PreferencesSession&, int) { return false; });
    command.Captions1Click();
    // The captions command opens page 2. Cancelling still selects the camera, redraws and applies
    // the backup settings, but no grid step appears.
    EXPECT_EQ(trace, (std::vector<std::string>{"idle stop", "dialog 2", "select 0", "redisplay",
                                               "joystick off", "apply backup"}));
    // The opening rule's erasure stays and reaches the registry with EXTRA1.
    vdl::engine::textra1rec extra1;
    tregconfig(RegistryRoot::User).ReadExtra1(extra1);
    EXPECT_EQ(extra1.MailFrom(), "");
}

TEST_F(PreferencesCommandTest, RefusedGateChangesNothing) {
    context.Extra1.SetUseAdminPassword(true);
    // The record holds the password scrambled, while the prompt takes it as plain text.
    context.Extra1.SetAdminPassword(tregconfig::ScrambleText("salainen"));
    // A probe: had the opening rules run, this sender would have been erased.
    context.Extra1.SetMailFrom("no-at");
    prompter.TypeNext("väärä");
    auto command = MakeCommand([](PreferencesSession&, int) { return true; });
    // A refused password surfaces as an exception, not as a return value.
    EXPECT_THROW(command.Preferences1Click(), vdl::platform::VdlError);
    // Not even "idle stop" is there, so the gate comes before the first step of the round.
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(context.Extra1.MailFrom(), "no-at");
    EXPECT_FALSE(vdl::platform::KeyExists(RegistryRoot::User, vdl::engine::kSettingsKeyPath));
}

TEST_F(PreferencesCommandTest, ProxyDialogRules) {
    // The proxy command has no use for the preferences dialog, so no edit function is given.
    auto command = MakeCommand(nullptr);
    cameras_running = true;
    command.ProxySetup1Click();
    EXPECT_EQ(prompter.Texts("message"),
              std::vector<std::string>{"Pysäytä kamerat ennen proxyasetuksien muuttamista"});
    // No "proxy dialog" entry: running cameras stop the command before its dialog opens.
    EXPECT_TRUE(trace.empty());

    cameras_running = false;
    prompter.Clear();
    const auto config = context.Config;
    proxy_edit = [](vdl::ui::ProxyValues& v) {
        v.server = "127.0.0.5";
        // The second character is the letter o, so the text is not a number.
        v.port = "8o80";
    };
    command.ProxySetup1Click();
    EXPECT_EQ(prompter.Texts("message"), std::vector<std::string>{"Portin pitää olla numero"});
    // The bad port holds back the server as well, although that field was valid.
    EXPECT_EQ(context.Config, config);

    prompter.Clear();
    proxy_edit = [](vdl::ui::ProxyValues& v) {
        v.server = "127.0.0.5";
        v.port = "3128";
        v.user = "käyttäjä";
    };
    command.ProxySetup1Click();
    EXPECT_EQ(prompter.Texts("message"),
              std::vector<std::string>{"Käynnistä Vardolin uudelleen jotta muutokset tulevat voimaan"});
    EXPECT_EQ(context.Config.ProxyPort(), 3128);
    // The hook reads the server from the configuration it is handed, so the new value was stored
    // before the call. The trace still holds earlier entries, hence back().
    EXPECT_EQ(trace.back(), "proxy 127.0.0.5");
    vdl::engine::textra1rec extra1;
    tregconfig(RegistryRoot::User).ReadExtra1(extra1);
    // Server and port belong to CONFIG, the user name to EXTRA1. Reading it back also shows that
    // its non-ASCII letters survive.
    EXPECT_EQ(extra1.ProxyUser(), "käyttäjä");
}

}  // namespace
