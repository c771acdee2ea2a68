#include "ui/alarmcommands.h"
#include "ui/liveview/ledgauge.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

#include "alarms/manager/talarmsettingsrec.h"
#include "engine/manager/webcamsdef.h"
#include "platform/error.h"
#include "ui/liveview/statuspanel.h"
#include "ui/tests/alarmstationfixture.h"
#include "ui/tsupamain.h"

namespace {

namespace fs = std::filesystem;
using vdl::ui::AlarmCommands;
using vdl::ui::AlarmSwitchState;
using vdl::ui::Answer;

std::vector<std::string> Lines(const fs::path& p) {
    std::vector<std::string> out;
    std::ifstream in(p);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

class AlarmCommandsTest : public vdl::ui::testkit::AlarmStationTest {
  protected:
    AlarmCommands& Ready() {
        auto& s = Make();
        EXPECT_TRUE(s.InitSystem());
        s.Alarms().ShowSwitches = [this](const AlarmSwitchState& st) { shown_.push_back(st); };
        return s.Alarms();
    }
    AlarmSwitchState ManagerSwitches() {
        auto* m = station_->AlarmManager();
        return {m->AlarmsOn.load(), m->LocalAlarmsOn.load(), m->RemoteAlarmsOn.load()};
    }
    // The options of a whole main window over this fixture's home and idle cameras.
    vdl::ui::StationOptions WindowOptions() {
        vdl::ui::StationOptions o;
        o.program_folder = Home();
        o.factory = vdl::ui::testkit::IdleFactory();
        o.alarm_sound = &sound_;
        return o;
    }
    std::vector<AlarmSwitchState> shown_;
};

// Every switch command: the state it leaves in the commands, the manager and the window, the
// passwords it asks for and whether it is refused.
TEST_F(AlarmCommandsTest, SwitchTable) {
    struct Row {
        const char* name;
        AlarmSwitchState start;
        std::function<void(AlarmCommands&)> command;
        bool gated;                        // the operator gate asks
        std::optional<std::string> typed;  // what is typed there (nullopt: the prompt closed)
        AlarmSwitchState expected;
        bool refused;
    };
    using C = AlarmCommands;
    const AlarmSwitchState off{false, true, true}, on{true, true, true};
    const Row rows[] = {
        {"button down", off, [](C& c) { c.alarmbtnClick(true); }, true, "kala", on, false},
        {"button down, wrong password", off, [](C& c) { c.alarmbtnClick(true); }, true, "ahven",
         off, true},
        {"button down, prompt closed", off, [](C& c) { c.alarmbtnClick(true); }, true, std::nullopt,
         off, true},
        {"button up", on, [](C& c) { c.alarmbtnClick(false); }, true, "kala", off, false},
        {"button up, wrong password", on, [](C& c) { c.alarmbtnClick(false); }, true, "ahven", on,
         true},
        {"Hyväksy hälytykset", off, [](C& c) { c.EnableAlarms1Click(); }, true, "kala", on, false},
        {"Passivoi hälytykset", on, [](C& c) { c.DisableAlarms1Click(); }, true, "kala", off,
         false},
        {"Passivoi hälytykset, wrong password", on, [](C& c) { c.DisableAlarms1Click(); }, true,
         "ahven", on, true},
        {"local Passivoitu",
         on,
         [](C& c) { c.Disable1Click(); },
         false,
         {},
         {true, false, true},
         false},
        {"local Hyväksytty",
         {true, false, true},
         [](C& c) { c.Enable1Click(); },
         false,
         {},
         on,
         false},
        {"remote Passivoitu",
         off,
         [](C& c) { c.Disabled1Click(); },
         false,
         {},
         {false, true, false},
         false},
        {"remote Hyväksytty",
         {false, true, false},
         [](C& c) { c.Enabled1Click(); },
         false,
         {},
         off,
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AlarmCommands& c = Ready();
        // The starting state is set before any password is in force.
        c.SetAlarmsOn(row.start.alarms_on);
        row.start.local_on ? c.Enable1Click() : c.Disable1Click();
        row.start.remote_on ? c.Enabled1Click() : c.Disabled1Click();
        UsePasswords(station_->Context(), false);
        shown_.clear();
        prompter_.Clear();
        if (row.gated) prompter_.TypeNext(row.typed);

        if (row.refused) {
            EXPECT_THROW(row.command(c), vdl::platform::VdlError);
        } else {
            EXPECT_NO_THROW(row.command(c));
        }
        EXPECT_EQ(c.Switches(), row.expected);
        EXPECT_EQ(ManagerSwitches(), row.expected);
        // The window ends showing the state in force: a refused click on the button, which has
        // already moved, puts it back; a refused menu entry never moved it.
        if (!shown_.empty()) {
            EXPECT_EQ(shown_.back(), row.expected);
        }
        const bool button = std::string(row.name).rfind("button", 0) == 0;
        EXPECT_EQ(shown_.empty(), row.refused && !button);
        // One prompt at most: the menu entries' second gate finds the password cached.
        EXPECT_EQ(prompter_.Count("password"), row.gated ? 1 : 0);
        EXPECT_TRUE(prompter_.ScriptUsedUp());
        station_.reset();
    }
}

// The unattended twin switches the alarms with an operator password in force and shows nothing.
TEST_F(AlarmCommandsTest, UnattendedSwitchNeverPrompts) {
    AlarmCommands& c = Ready();
    UsePasswords(station_->Context(), true);
    shown_.clear();
    prompter_.Clear();
    c.SwitchAlarms(true);
    EXPECT_TRUE(c.AlarmButtonDown());
    EXPECT_TRUE(ManagerSwitches().alarms_on);
    c.SwitchAlarms(false);
    EXPECT_FALSE(ManagerSwitches().alarms_on);
    ASSERT_FALSE(shown_.empty());
    EXPECT_FALSE(shown_.back().alarms_on);
    EXPECT_TRUE(prompter_.History().empty());
    station_.reset();
}

// "Poista hälytysloki": the administrator gate, then only Yes deletes.
TEST_F(AlarmCommandsTest, DeleteAlarmLogAsksAndOnlyYesDeletes) {
    struct Row {
        const char* typed;
        std::optional<Answer> answer;
        bool deleted;
    };
    const Row rows[] = {
        {"hauki", Answer::Yes, true},
        {"hauki", Answer::No, false},
        {"hauki", Answer::Cancel, false},
        // The operator's password passes the operator gate, not the administrator's.
        {"kala", std::nullopt, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.typed) + " " + std::to_string(row.deleted));
        AlarmCommands& c = Ready();
        UsePasswords(station_->Context(), true);
        const fs::path log = station_->Context().AlarmLog.FileName();
        ASSERT_TRUE(station_->Context().AlarmLog.Add("Kamera1 : Piha Hälytys: 12:00:00"));
        prompter_.Clear();
        prompter_.TypeNext(row.typed);
        if (!row.answer) prompter_.TypeNext(row.typed);
        if (row.answer) {
            prompter_.AnswerNext(*row.answer);
            c.DeleteAlarmLog1Click();
            EXPECT_EQ(prompter_.Texts("ask"),
                      std::vector<std::string>{vdl::ui::kDeleteAlarmLogQuestion});
        } else {
            EXPECT_THROW(c.DeleteAlarmLog1Click(), vdl::platform::VdlError);
            EXPECT_EQ(prompter_.Count("ask"), 0);
        }
        EXPECT_EQ(fs::exists(log), !row.deleted);
        // The log goes on in a new file.
        station_->Context().AlarmLog.Add("seuraava");
        EXPECT_EQ(Lines(log).size(), row.deleted ? 1u : 2u);
        station_.reset();
        fs::remove(log);
    }
}

// The test alarm of the current camera runs with the master switch off, honours the local
// switch, and does nothing without a current camera.
TEST_F(AlarmCommandsTest, TestAlarmForTheCurrentCamera) {
    auto rec = vdl::engine::twebcamsettings::DefaultSettings("Piha");
    vdl::alarms::talarmsettingsrec alarms;
    alarms.SetLogAlarm(true);
    alarms.SetSelectCamera(true);
    rec.SetUseGlobalAlarmSettings(false);
    rec.SetAlarmSettings(alarms.Bytes());
    ASSERT_TRUE(vdl::engine::WebcamsDef::InFolder(Home()).Append(rec).has_value());
    AlarmCommands& c = Ready();
    station_->Timer3Timer();
    ASSERT_EQ(station_->WebcamManager()->Count(), 1);
    ASSERT_FALSE(c.AlarmButtonDown());
    const fs::path log = station_->Context().AlarmLog.FileName();

    station_->Context().CurrentCamera = 0;
    c.GenerateTestAlarmforCurrentCamera1Click();
    EXPECT_FALSE(fs::exists(log));

    station_->Context().CurrentCamera = 1;
    c.GenerateTestAlarmforCurrentCamera1Click();
    ASSERT_EQ(Lines(log).size(), 1u);
    EXPECT_EQ(Lines(log)[0].rfind("Kamera1 : Piha Hälytys: ", 0), 0u) << Lines(log)[0];
    EXPECT_EQ(window_.shown, std::vector<int>{0});

    c.Disable1Click();
    c.GenerateTestAlarmforCurrentCamera1Click();
    EXPECT_EQ(Lines(log).size(), 1u);

    // Behind the operator gate.
    UsePasswords(station_->Context(), false);
    c.Enable1Click();
    prompter_.TypeNext("ahven");
    EXPECT_THROW(c.GenerateTestAlarmforCurrentCamera1Click(), vdl::platform::VdlError);
    EXPECT_EQ(Lines(log).size(), 1u);
}

// The main window's controls: the alarm button with its popup, the menu entries by name, a
// refused click that puts the button back, and the status panel's buttons shown whole.
TEST_F(AlarmCommandsTest, MainWindowControls) {
    vdl::ui::Tsupamain window(WindowOptions(), prompter_);
    ASSERT_TRUE(window.InitSystem());
    auto* button = window.findChild<QToolButton*>("alarmbtn");
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->menu(), nullptr);
    EXPECT_EQ(button->menu()->objectName(), "alarmpopup");
    for (const char* name : {"EnableAlarms1", "DisableAlarms1", "Enable1", "Disable1", "Enabled1",
                             "Disabled1", "DeleteAlarmLog1", "GenerateTestAlarmforCurrentCamera1"})
        EXPECT_NE(window.findChild<QAction*>(name), nullptr) << name;
    EXPECT_EQ(button->text().toStdString(), vdl::ui::kAlarmsOffCaption);
    EXPECT_FALSE(button->isChecked());

    auto& station = window.station();
    UsePasswords(station.Context(), false);
    prompter_.TypeNext("ahven");
    button->click();
    EXPECT_FALSE(button->isChecked());
    EXPECT_EQ(button->text().toStdString(), vdl::ui::kAlarmsOffCaption);
    EXPECT_EQ(button->property("imageIndex").toInt(), vdl::ui::kAlarmsOffImage);
    EXPECT_EQ(prompter_.Texts("message"), std::vector<std::string>{"Väärä salasana"});
    EXPECT_FALSE(station.AlarmManager()->AlarmsOn);

    prompter_.TypeNext("kala");
    button->click();
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(button->text().toStdString(), vdl::ui::kAlarmsOnCaption);
    EXPECT_EQ(button->property("imageIndex").toInt(), vdl::ui::kAlarmsOnImage);
    EXPECT_TRUE(station.AlarmManager()->AlarmsOn);

    window.findChild<QAction*>("Disabled1")->trigger();
    EXPECT_FALSE(station.AlarmManager()->RemoteAlarmsOn);
    EXPECT_TRUE(window.findChild<QAction*>("Disabled1")->isChecked());
    EXPECT_FALSE(window.findChild<QAction*>("Enabled1")->isChecked());
    window.findChild<QAction*>("DisableAlarms1")->trigger();  // the password is cached
    EXPECT_FALSE(button->isChecked());
    EXPECT_FALSE(station.AlarmManager()->AlarmsOn);

    // The status panel's mode buttons keep their whole captions in the laid-out window.
    window.resize(824, 480);
    window.show();
    QCoreApplication::processEvents();
    auto* panel = window.findChild<vdl::ui::StatusPanel*>("Panel9");
    ASSERT_NE(panel, nullptr);
    for (const char* name :
         {"monbtn", "motionbtn", "no_motionbtn", "recbtn", "stopbtn", "patrolbtn"}) {
        auto* b = panel->findChild<QToolButton*>(name);
        ASSERT_NE(b, nullptr) << name;
        EXPECT_GE(b->width(), b->sizeHint().width()) << name;
    }
    window.hide();
}

// "Liiketunnistuksen asetukset..." opens the motion settings window on the basic settings;
// "Ok" makes the sliders the program's basic motion settings and moves the gauge marks.
TEST_F(AlarmCommandsTest, MotionSettingsMenuEditsTheBasicSettings) {
    vdl::ui::Tsupamain window(WindowOptions(), prompter_);
    ASSERT_TRUE(window.InitSystem());
    auto& station = window.station();
    UsePasswords(station.Context(), true);
    auto* action = window.findChild<QAction*>("MotionDetectionSettings1");
    ASSERT_NE(action, nullptr);
    bool shown = false;
    QTimer::singleShot(0, [&shown] {
        auto* dialog = QApplication::activeModalWidget();
        if (dialog == nullptr || dialog->objectName() != "motionsettings") return;
        shown = true;
        dialog->findChild<QSlider*>("TrackBar2")->setValue(9);
        dialog->findChild<QPushButton*>("Button2")->click();
    });
    prompter_.TypeNext("hauki");  // the administrator's password opens both gates
    action->trigger();
    EXPECT_TRUE(shown);
    EXPECT_EQ(station.Context().MotionSettings.Get()->Threshold(), 9);
    EXPECT_EQ(window.findChild<vdl::ui::LedGauge*>()->Mark1(), 36);
}

}  // namespace
