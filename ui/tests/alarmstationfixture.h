#pragma once
// A station on a temporary home and registry with the alarm manager's window and sound faked,
// for the tests of the alarm commands and of the alarm manager's place in the station.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/settings/tregconfig.h"
#include "testing/scriptedprompter.h"
#include "testing/temphome.h"
#include "ui/station.h"
#include "ui/tests/fakealarmside.h"
#include "ui/tests/fakestationview.h"
#include "ui/tests/stationkit.h"

namespace vdl::ui::testkit {

class AlarmStationTest : public vdl::testing::TempHome {
  protected:
    void SetUp() override {
        TempHome::SetUp();
        std::filesystem::create_directories(Home());
    }
    void TearDown() override {
        station_.reset();
        TempHome::TearDown();
    }

    Station& Make(std::vector<std::string> params = {},
                  vdl::engine::AcquisitionThreadFactory factory = IdleFactory()) {
        StationOptions o;
        o.params = std::move(params);
        o.program_folder = Home();
        o.factory = std::move(factory);
        o.alarm_window = &window_;
        o.alarm_sound = &sound_;
        station_ = std::make_unique<Station>(std::move(o), view_, prompter_);
        station_->FormCreate();
        return *station_;
    }

    // The options of a whole main window over this fixture's home and idle cameras.
    StationOptions WindowOptions() {
        StationOptions o;
        o.program_folder = Home();
        o.factory = IdleFactory();
        o.alarm_sound = &sound_;
        return o;
    }

    // The operator password "kala" and the administrator password "hauki" in force.
    static void UsePasswords(vdl::engine::tmaincontext& c, bool admin_too) {
        c.Extra1.SetUseOperatorPassword(true);
        c.Extra1.SetOperatorPassword(vdl::engine::tregconfig::ScrambleText("kala"));
        c.Extra1.SetUseAdminPassword(admin_too);
        c.Extra1.SetAdminPassword(vdl::engine::tregconfig::ScrambleText("hauki"));
    }

    FakeStationView view_;
    vdl::testing::ScriptedPrompter prompter_;
    FakeAlarmWindow window_;
    FakeAlarmSound sound_;
    std::unique_ptr<Station> station_;
};

}  // namespace vdl::ui::testkit
