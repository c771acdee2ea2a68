/*
 * Checks the pure functions behind the live view's status panel: the mode text with the button
 * shown pressed, the patrol button's state and the camera's caption. Each takes plain values, so
 * no station or window is built.
 */
#include "ui/liveview/statuspaneltext.h"

#include <gtest/gtest.h>

namespace {

using namespace vdl::ui;

TEST(StatusPanelText, ModeTextAndPressedButton) {
    // The first two flags outrank the number: 254 with the first flag false reads as switched off,
    // though its button stays Motion, while a false second flag changes both text and button.
    const struct {
        CameraStatusFacts facts;
        const char* text;
        ModeButton button;
    } cases[] = {
        {{false, true, 254, false}, "Kamera kytketty pois päältä", ModeButton::Motion},
        {{true, false, 254, false}, "Pysäytetty", ModeButton::Stop},
        {{true, true, 255, false}, "Seuranta", ModeButton::Monitor},
        {{true, true, 254, false}, "Liiketunnistus", ModeButton::Motion},
        {{true, true, 254, true}, "Liiketunnistus maskin kanssa", ModeButton::Motion},
        {{true, true, 0, false}, "Talletus", ModeButton::Record},
        {{true, true, 253, false}, "Ei-liike tunnistus", ModeButton::NoMotion},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StatusModeText(c.facts), c.text);
        EXPECT_EQ(PressedModeButton(c.facts), c.button);
    }
}

TEST(StatusPanelText, PatrolButtonFollowsTheModelsPresets) {
    const auto with = PatrolButton(1, 4, true);
    EXPECT_TRUE(with.enabled);
    EXPECT_TRUE(with.down);
    EXPECT_EQ(with.image, 71);
    EXPECT_FALSE(PatrolButton(1, 4, false).down);

    // An unknown preset count and a count of 0 act alike: the button is disabled and up even
    // though the last argument is true.
    for (const auto presets : {std::optional<int>{}, std::optional<int>{0}}) {
        const auto none = PatrolButton(1, presets, true);
        EXPECT_FALSE(none.enabled);
        EXPECT_FALSE(none.down);
        EXPECT_EQ(none.image, 72);
    }
    EXPECT_TRUE(PatrolButton(3, 4, true).keep);
}

TEST(StatusPanelText, CaptionPrefersTheDescription) {
    EXPECT_EQ(CameraCaption("Piha", ""), "Piha");
    EXPECT_EQ(CameraCaption("Piha", "Takapiha, itään"), "Takapiha, itään");
}

}  // namespace
