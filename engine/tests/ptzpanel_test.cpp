// What the PTZ window enables and sends for a camera and its model.
#include <gtest/gtest.h>

#include "engine/ptz/ptzpanel.h"

namespace vdl::engine {
namespace {

class PtzPanelTest : public ::testing::Test {
  protected:
    PtzPanelTest() {
        tcameradefinition other;
        other.SetTypeName("Other");
        models_.Add(other);
        tcameradefinition m;
        m.SetTypeName("Dome X");
        m.SetPtzLeft("left");
        m.SetPtzRight("right");
        m.SetPtzUp("up");
        m.SetPtzDown("down");
        m.SetPtzFocusAuto("af");
        m.SetPresetTemplate("goto=*");
        m.SetPresetCount(3);
        models_.Add(m);
        camera_.SetModelName("dome x");
        camera_.SetPreset(1, "Portti");
        camera_.SetPreset(3, "Piha");
    }
    ModelTable models_;
    twebcamsettings camera_;
    PtzPanel panel_;
};

// A model with pan keys but no zoom: the four directions and auto focus react, zoom, home and
// the other focus buttons stay disabled and send nothing; the preset list reads the camera's
// codes with "Preset #" where one is empty.
TEST_F(PtzPanelTest, EnablesTheModelsKeysAndListsPresets) {
    panel_.UpdateControls(models_, &camera_);
    EXPECT_EQ(panel_.ModelIndex(), 1);
    const bool want[PtzPanel::kButtons] = {true, true, true, true, false, false, false, false, true, false};
    for (int n = 1; n <= PtzPanel::kButtons; ++n) {
        EXPECT_EQ(panel_.Enabled(n), want[n - 1]) << n;
        EXPECT_EQ(panel_.ButtonKey(n).empty(), !want[n - 1]) << n;
    }
    EXPECT_EQ(panel_.ButtonKey(9), "af");
    EXPECT_EQ(panel_.Presets(), (std::vector<std::string>{"Portti", "Preset #2", "Piha"}));
    EXPECT_EQ(panel_.PresetTemplate(), "goto=*");
    EXPECT_EQ(panel_.PresetNumber(1), 2);
    EXPECT_STREQ(PtzPanel::Hint(6), "Loitonna");
    EXPECT_STREQ(PtzPanel::Hint(7), "Lähennä");
}

// A turned camera: the left button and the Left arrow send the pan-right key, up and down
// swap too; other keys are untouched.
TEST_F(PtzPanelTest, TurnedCameraExchangesDirections) {
    struct Case {
        bool turn;
        int key;
        std::string sent;
    } cases[] = {
        {false, PtzPanel::kKeyLeft, "left"}, {false, PtzPanel::kKeyUp, "up"},
        {true, PtzPanel::kKeyLeft, "right"}, {true, PtzPanel::kKeyRight, "left"},
        {true, PtzPanel::kKeyUp, "down"},    {true, PtzPanel::kKeyDown, "up"},
        {true, 65, ""},
    };
    for (const Case& c : cases) {
        camera_.SetTurn(c.turn);
        panel_.UpdateControls(models_, &camera_);
        EXPECT_EQ(panel_.ArrowKey(c.key), c.sent) << c.turn << " " << c.key;
    }
    camera_.SetTurn(true);
    panel_.UpdateControls(models_, &camera_);
    EXPECT_EQ(panel_.ButtonKey(1), "right");
    EXPECT_EQ(panel_.ButtonKey(9), "af");
}

// No model (unknown name, or no camera): everything disabled, no presets, arrows send nothing.
TEST_F(PtzPanelTest, NoModelLeavesEverythingOff) {
    panel_.UpdateControls(models_, &camera_);
    camera_.SetModelName("gone");
    panel_.UpdateControls(models_, &camera_);
    EXPECT_EQ(panel_.ModelIndex(), -1);
    EXPECT_TRUE(panel_.Presets().empty());
    EXPECT_EQ(panel_.ArrowKey(PtzPanel::kKeyLeft), "");
    for (int n = 1; n <= PtzPanel::kButtons; ++n) EXPECT_FALSE(panel_.Enabled(n));
    panel_.UpdateControls(models_, nullptr);
    EXPECT_EQ(panel_.ModelIndex(), -1);
}

}  // namespace
}  // namespace vdl::engine
