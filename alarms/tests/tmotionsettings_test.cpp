/*
 * Checks the motion settings dialog against cameras held in memory and the basic settings stored
 * in the registry. Open loads a record and sets the sliders from it, slider changes stay in the
 * dialog, and Button2Click stores them in the camera or in the basic settings. The tests then read
 * both places back, to show that the chosen one changed and the other did not. A stored zero in a
 * camera stands for the default of that value.
 */
#include "alarms/tmotionsettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "alarms/motionsettingsstore.h"
#include "engine/settings/tregconfig.h"
#include "platform/error.h"
#include "platform/registry.h"
#include "testing/golden.h"
#include "testing/temphome.h"

namespace vdl::alarms {
namespace {

using vdl::platform::RegistryKey;
using vdl::platform::RegistryRoot;

// Cameras 1..n with their three stored motion values; replacements are recorded.
class FakeCameras : public MotionCameraAccess {
  public:
    // An unknown camera gives nothing, which differs from a known one whose values are zeros.
    std::optional<MotionValues> CameraMotionValues(int camera) const override {
        const auto it = values.find(camera);
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
    void ReplaceCameraMotionValues(int camera, const MotionValues& v) override {
        values[camera] = v;
        // Counted so that a test can tell "not written" from "written with the same values".
        ++replacements;
    }
    std::map<int, MotionValues> values;
    int replacements = 0;
};

class TmotionsettingsTest : public vdl::testing::TempHome {
  protected:
    void SetUp() override {
        TempHome::SetUp();
        // Camera 1 falls back to the defaults throughout; camera 2 has a zero only in the middle,
        // so stored and default values mix.
        cameras_.values[1] = {0, 0, 0};
        cameras_.values[2] = {7, 0, 3};
    }
    void StoreBasic(std::int32_t cell, std::int32_t threshold, std::int32_t sensitivity) {
        tmotionsettingsrec rec = tmotionsettingsrec::Defaults();
        rec.SetCellSize(cell);
        rec.SetThreshold(threshold);
        rec.SetSensitivity(sensitivity);
        RegistryKey(RegistryRoot::User, vdl::engine::kSettingsKeyPath, true)
            .WriteBinary(vdl::engine::kMotionSettingsValue, rec.Bytes());
    }
    static std::tuple<int, int, int> Values(const tmotionsettingsrec& r) {
        return {r.CellSize(), r.Threshold(), r.Sensitivity()};
    }
    static std::tuple<int, int, int> Sliders(const Tmotionsettings& d) {
        return {d.CellSize(), d.Threshold(), d.Sensitivity()};
    }

    FakeCameras cameras_;
    RegistryRoot root_ = RegistryRoot::User;
    // Declared last because it is built from cameras_. The root is passed as a function, so a test
    // can change root_ after the dialog exists.
    Tmotionsettings dialog_{cameras_, [this] { return root_; }};
};

using Triple = std::tuple<int, int, int>;

TEST_F(TmotionsettingsTest, GetSettings) {
    // Nothing stored yet: the defaults everywhere.
    EXPECT_EQ(Values(dialog_.GetSettings(0, true)), Triple(2, 5, 17));
    // The three numbers differ from the defaults and from camera 2's values, so a result shows
    // where it came from.
    StoreBasic(9, 8, 7);
    struct Case {
        int camera;
        bool basic;
        Triple expected;
    };
    const Case cases[] = {
        {0, true, {9, 8, 7}},                             // basic, whatever the camera
        {2, true, {9, 8, 7}},                             //
        {0, false, {2, 5, 17}},                           // no camera
        {-1, false, {2, 5, 17}}, {1, false, {2, 5, 17}},  // a camera's zeros are the defaults
        {2, false, {7, 5, 3}},   // each non-zero value replaces its default
        {9, false, {2, 5, 17}},  // no such camera
    };
    for (const Case& c : cases)
        EXPECT_EQ(Values(dialog_.GetSettings(c.camera, c.basic)), c.expected)
            << c.camera << " " << c.basic;
    // The machine root holds nothing.
    root_ = RegistryRoot::Machine;
    // The same dialog now answers with defaults, so the root is asked for on each read and not
    // kept from construction.
    EXPECT_EQ(Values(dialog_.GetSettings(0, true)), Triple(2, 5, 17));
}

TEST_F(TmotionsettingsTest, BasicSettingsAreReadOverTheDefaults) {
    RegistryKey key(RegistryRoot::User, vdl::engine::kSettingsKeyPath, true);
    // A shorter value overwrites only its own bytes.
    const std::uint8_t four[] = {11, 0, 0, 0};
    // The four bytes are a little-endian 11 and cover the cell size alone; threshold and
    // sensitivity keep 5 and 17.
    key.WriteBinary(vdl::engine::kMotionSettingsValue, four);
    EXPECT_EQ(Values(ReadBasicMotionSettings(RegistryRoot::User)), Triple(11, 5, 17));
    // A longer (damaged) one is ignored.
    const std::vector<std::uint8_t> long_value(30, 1);
    key.WriteBinary(vdl::engine::kMotionSettingsValue, long_value);
    EXPECT_EQ(Values(ReadBasicMotionSettings(RegistryRoot::User)), Triple(2, 5, 17));
    // Reserved bytes survive a round trip through the dialog.
    std::vector<std::uint8_t> full(24, 0);
    // The three values sit at offsets 0, 4 and 8. Byte 20 belongs to none of them and has to come
    // back unchanged.
    full[0] = 3;
    full[4] = 4;
    full[8] = 5;
    full[20] = 0xEE;
    key.WriteBinary(vdl::engine::kMotionSettingsValue, full);
    dialog_.Open(0, true);
    EXPECT_EQ(Sliders(dialog_), Triple(3, 4, 5));
    dialog_.SetCellSize(6);
    dialog_.Button2Click();
    // Only the cell size was moved, so a single byte of the stored value may differ.
    full[0] = 6;
    EXPECT_BYTES_EQ(*key.ReadBinary(vdl::engine::kMotionSettingsValue), full);
}

TEST_F(TmotionsettingsTest, OpenChoosesTheRadioButtonAndLoadsTheSliders) {
    StoreBasic(9, 8, 7);
    dialog_.Open(2, false);
    EXPECT_TRUE(dialog_.RadioButton1Enabled());
    EXPECT_FALSE(dialog_.BasicChecked());
    EXPECT_EQ(Sliders(dialog_), Triple(7, 5, 3));
    // Switching the choice reloads the sliders from the other source without opening the dialog
    // again.
    dialog_.RadioButton1Click(true);
    EXPECT_EQ(Sliders(dialog_), Triple(9, 8, 7));
    dialog_.RadioButton1Click(false);
    EXPECT_EQ(Sliders(dialog_), Triple(7, 5, 3));

    // Without a camera basic is forced on and "Nykyinen Webcam" cannot be chosen.
    dialog_.Open(0, false);
    EXPECT_FALSE(dialog_.RadioButton1Enabled());
    EXPECT_TRUE(dialog_.BasicChecked());
    EXPECT_EQ(Sliders(dialog_), Triple(9, 8, 7));
    // With no camera open this click has no effect, and basic stays checked.
    dialog_.RadioButton1Click(false);
    EXPECT_TRUE(dialog_.BasicChecked());
}

TEST_F(TmotionsettingsTest, SlidersStayWithinTheirRange) {
    cameras_.values[3] = {100, 40, -2};  // stored outside what the sliders can show
    dialog_.Open(3, false);
    // Values are clamped to 1..25 on loading: 100 and 40 become 25, and -2 becomes 1. The setters
    // below clamp in the same way.
    EXPECT_EQ(Sliders(dialog_), Triple(25, 25, 1));
    dialog_.SetCellSize(0);
    dialog_.SetThreshold(26);
    dialog_.SetSensitivity(-100);
    EXPECT_EQ(Sliders(dialog_), Triple(1, 25, 1));
}

TEST_F(TmotionsettingsTest, OkStoresIntoTheCameraOrTheBasicSettings) {
    StoreBasic(9, 8, 7);
    dialog_.Open(2, false);
    dialog_.SetCellSize(4);
    dialog_.SetThreshold(6);
    dialog_.Button2Click();
    // The threshold was stored as 0 and shown as 5 before it was set to 6. Sensitivity was not
    // touched and keeps its 3.
    EXPECT_EQ(cameras_.values[2], (MotionValues{4, 6, 3}));
    EXPECT_EQ(Values(dialog_.Record()), Triple(4, 6, 3));
    EXPECT_EQ(Values(ReadBasicMotionSettings(RegistryRoot::User)), Triple(9, 8, 7));

    // The same camera number with basic chosen: now the registry value changes and the camera
    // keeps what the first half stored.
    dialog_.Open(2, true);
    dialog_.SetSensitivity(20);
    dialog_.Button2Click();
    EXPECT_EQ(Values(ReadBasicMotionSettings(RegistryRoot::User)), Triple(9, 8, 20));
    EXPECT_EQ(cameras_.values[2], (MotionValues{4, 6, 3}));
}

TEST_F(TmotionsettingsTest, CancelKeepsTheLoadedRecord) {
    dialog_.Open(2, false);
    // Moves the slider only; the record takes slider values over when "Ok" is clicked.
    dialog_.SetCellSize(20);
    // No "Ok": the record is what was loaded, and nothing was stored.
    EXPECT_EQ(Values(dialog_.Record()), Triple(7, 5, 3));
    EXPECT_EQ(cameras_.replacements, 0);
}

TEST_F(TmotionsettingsTest, FailedBasicSaveReportsAndChangesNothingElse) {
    // The settings key is opened without creating it; here it does not exist.
    dialog_.Open(2, true);
    // With no key to read, the dialog opened on 2, 5, 17, so only the cell size differs from the
    // defaults.
    dialog_.SetCellSize(12);
    try {
        dialog_.Button2Click();
        FAIL() << "saving into a missing key succeeded";
    } catch (const vdl::platform::VdlError& e) {
        EXPECT_STREQ(e.what(), "Virhe tallettaessa asetuksia");
    }
    EXPECT_EQ(cameras_.replacements, 0);
    EXPECT_FALSE(vdl::platform::KeyExists(RegistryRoot::User, vdl::engine::kSettingsKeyPath));
    // The record already holds the new 12, so the sliders are taken over before the save is tried,
    // and a failure does not roll that back.
    EXPECT_EQ(Values(dialog_.Record()), Triple(12, 5, 17));
}

TEST_F(TmotionsettingsTest, RestoreDefaults) {
    StoreBasic(9, 8, 7);
    // On a camera: stored as zeros at once, read back as 2, 5, 17.
    dialog_.Open(2, false);
    // On a camera this writes without waiting for "Ok". Zeros are stored, not 2, 5 and 17, and a
    // later read turns them into the defaults.
    dialog_.Button1Click();
    EXPECT_EQ(cameras_.values[2], (MotionValues{0, 0, 0}));
    EXPECT_EQ(Sliders(dialog_), Triple(2, 5, 17));
    EXPECT_EQ(Values(dialog_.GetSettings(2, false)), Triple(2, 5, 17));

    // On the basic settings: only the sliders, until "Ok".
    cameras_.replacements = 0;
    dialog_.Open(2, true);
    dialog_.Button1Click();
    EXPECT_EQ(Sliders(dialog_), Triple(2, 5, 17));
    EXPECT_EQ(cameras_.replacements, 0);
    EXPECT_EQ(Values(ReadBasicMotionSettings(RegistryRoot::User)), Triple(9, 8, 7));
    // Only this click replaces the stored 9, 8, 7 with the defaults.
    dialog_.Button2Click();
    EXPECT_EQ(Values(ReadBasicMotionSettings(RegistryRoot::User)), Triple(2, 5, 17));
}

}  // namespace
}  // namespace vdl::alarms
