/*
 * Tests the motion settings window by its sliders and radio buttons, and the menu command that
 * sits in front of it. In the window tests a change goes from a slider through Tmotionsettings and
 * ManagerMotionCameras into the camera's record, so the asserts read the camera and not the
 * window. The command test opens no window: a callback stands for it and returns edited settings,
 * and the test follows them through the password gate into the program's context and on to the
 * gauge marks.
 */
#include "ui/motion/motionsettingswindow.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include "engine/settings/tregconfig.h"
#include "platform/error.h"
#include "testing/scriptedprompter.h"
#include "ui/motion/managermotioncameras.h"
#include "ui/motion/motionsettingscommand.h"
#include "ui/tests/uicamerafixture.h"

namespace {

using namespace vdl::ui;
using vdl::ui::testing::CameraFixture;

class MotionWindowTest : public CameraFixture {
  protected:
    // Open() is left to each test, because the camera number and the basic flag decide what the
    // sliders show.
    void SetUp() override {
        CameraFixture::SetUp();
        Load({"A"});
        access_ = std::make_unique<ManagerMotionCameras>(*manager_);
        settings_ = std::make_unique<vdl::alarms::Tmotionsettings>(
            *access_, [] { return vdl::platform::RegistryRoot::User; });
        window_ = std::make_unique<MotionSettingsWindow>(*settings_);
    }
    // findChild looks the widget up by object name and type, so a renamed slider breaks these
    // tests at run time, not at compile time.
    QSlider& Track(const char* name) { return *window_->findChild<QSlider*>(name); }
    QRadioButton& Radio(const char* name) { return *window_->findChild<QRadioButton*>(name); }

    // The order matters: settings_ holds a reference to *access_ and the window one to *settings_,
    // and members are destroyed last to first, so the window goes before what it uses.
    std::unique_ptr<ManagerMotionCameras> access_;
    std::unique_ptr<vdl::alarms::Tmotionsettings> settings_;
    std::unique_ptr<MotionSettingsWindow> window_;
};

TEST_F(MotionWindowTest, WithoutACameraOnlyTheBasicSettingsCanBeEdited) {
    window_->Open(0, false);
    EXPECT_FALSE(Radio("RadioButton1").isEnabled());
    EXPECT_TRUE(Radio("RadioButton2").isChecked());
    EXPECT_EQ(Track("TrackBar1").value(), 2);
    EXPECT_EQ(Track("TrackBar2").value(), 5);
    EXPECT_EQ(Track("TrackBar3").value(), 17);
    EXPECT_EQ(window_->windowTitle(), "Liiketunnistuksen asetukset");
}

TEST_F(MotionWindowTest, OkStoresTheSlidersInTheCamerasRecord) {
    window_->Open(1, false);
    EXPECT_TRUE(Radio("RadioButton1").isChecked());
    Track("TrackBar1").setValue(4);
    Track("TrackBar2").setValue(9);
    Track("TrackBar3").setValue(30);  // the slider stops at 25
    EXPECT_TRUE(window_->Button2Click());
    // 30 was cut to 25 by the slider itself, so the stored triple follows the order TrackBar1,
    // TrackBar2, TrackBar3. The middle number is the threshold read back on the next line.
    EXPECT_EQ(Camera(1).Settings()->MotionSettings(), (std::array<std::int32_t, 3>{4, 9, 25}));
    EXPECT_EQ(Camera(1).MotionSettings()->Threshold(), 9);

    // "Palauta oletusasetukset" stores zeros at once and shows the defaults.
    window_->findChild<QPushButton*>("Button1")->click();
    EXPECT_EQ(Camera(1).Settings()->MotionSettings(), (std::array<std::int32_t, 3>{0, 0, 0}));
    EXPECT_EQ(Track("TrackBar2").value(), 5);
}

TEST_F(MotionWindowTest, SwitchingToBasicReloadsTheSliders) {
    // The record is copied, changed and put back whole. 6 differs from the basic values 2, 5 and
    // 17, so a reload is visible.
    auto record = *Camera(1).Settings();
    record.SetMotionSettings({6, 6, 6});
    Camera(1).ReplaceSettings(record);
    window_->Open(1, false);
    EXPECT_EQ(Track("TrackBar1").value(), 6);
    // click() emits clicked as a user's press does, while setChecked() would emit only toggled.
    Radio("RadioButton2").click();
    EXPECT_TRUE(settings_->BasicChecked());
    EXPECT_EQ(Track("TrackBar1").value(), 2);
}

}  // namespace

namespace {

using vdl::engine::tregconfig;

// "Liiketunnistuksen asetukset...": the edited basic settings become the program's, the gauge
// marks follow; a refused gate opens nothing.
TEST(MotionSettingsCommandTest, EditedBasicSettingsBecomeTheProgramsBehindBothGates) {
    // Each pass builds its own context, so a password cached by the accepted pass cannot open the
    // gate in the refused one.
    for (const bool admin_refused : {false, true}) {
        vdl::engine::tmaincontext context;
        context.CurrentCamera = 3;
        context.Extra1.SetUseAdminPassword(true);
        context.Extra1.SetAdminPassword(tregconfig::ScrambleText("pää"));
        vdl::testing::ScriptedPrompter prompter;
        prompter.TypeNext(admin_refused ? std::string("väärä") : std::string("pää"));
        PasswordGates gates(context, prompter, {});
        std::vector<std::pair<int, bool>> opened;
        // -1 shows that the marks callback never ran.
        int marks = -1;
        MotionSettingsCommand command(
            context, gates,
            [&opened](int camera, bool basic) {
                opened.emplace_back(camera, basic);
                auto r = vdl::analysis::tmotionsettingsrec::Defaults();
                r.SetThreshold(9);
                return r;
            },
            [&marks](int m) { marks = m; });
        if (admin_refused) {
            EXPECT_THROW(command.MotionDetectionSettings1Click(), vdl::platform::VdlError);
            EXPECT_TRUE(opened.empty());
            EXPECT_EQ(context.MotionSettings.Get()->Threshold(),
                      vdl::analysis::tmotionsettingsrec::Defaults().Threshold());
            EXPECT_EQ(marks, -1);
        } else {
            command.MotionDetectionSettings1Click();
            EXPECT_EQ(opened, (std::vector<std::pair<int, bool>>{{3, true}}));
            EXPECT_EQ(context.MotionSettings.Get()->Threshold(), 9);
            // Threshold 9 puts the gauge marks at 36, four times the threshold.
            EXPECT_EQ(marks, 36);
        }
    }
}

}  // namespace
