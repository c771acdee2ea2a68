#include "ui/timageproc.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include "ui/tests/alarmstationfixture.h"
#include "ui/tsupamain.h"

namespace vdl::ui {
namespace {

TEST(Timageproc, EditsTheAttachedValuesAndCallsBack) {
    Timageproc window;
    int clip = 12, depth = 7, stored = 0, changes = 0;
    window.AttachValues({[&] { return clip; }, [&] { return depth; },
                         [&](int c, int d) {
                             clip = c;
                             depth = d;
                             ++stored;
                         }});
    window.OnValuesChanged = [&] { ++changes; };
    auto* clip_bar = window.findChild<QSlider*>("TrackBar1");
    auto* depth_bar = window.findChild<QSlider*>("TrackBar2");
    ASSERT_NE(clip_bar, nullptr);
    ASSERT_NE(depth_bar, nullptr);
    // Attaching sets the bars without storing or calling back.
    EXPECT_EQ(clip_bar->value(), 12);
    EXPECT_EQ(depth_bar->value(), 7);
    EXPECT_EQ(stored, 0);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(clip_bar->minimum(), 1);
    EXPECT_EQ(clip_bar->maximum(), 40);

    depth_bar->setValue(30);
    EXPECT_EQ(depth, 30);
    EXPECT_EQ(clip, 12);
    EXPECT_EQ(changes, 1);
    // A failing repaint is ignored: the value is stored all the same.
    window.OnValuesChanged = [] { throw std::runtime_error("no picture"); };
    EXPECT_NO_THROW(clip_bar->setValue(3));
    EXPECT_EQ(clip, 3);

    // Detached, the window edits nothing.
    window.Detach();
    clip_bar->setValue(20);
    EXPECT_EQ(clip, 3);
    EXPECT_FALSE(window.isVisible());
}

class ImageProcWindowTest : public testkit::AlarmStationTest {};

// A right click on the live view's enhancement button opens the window on the current
// camera's values; moving a bar changes them at once.
TEST_F(ImageProcWindowTest, TheLiveViewsRightClickEditsTheEnhancer) {
    StationOptions o;
    o.program_folder = Home();
    o.factory = testkit::IdleFactory();
    o.alarm_sound = &sound_;
    Tsupamain main(std::move(o), prompter_);
    ASSERT_TRUE(main.InitSystem());
    auto& c = main.station().Context();
    c.EnhanceClip = 9;
    c.EnhanceBlend = 4;
    auto* button = main.findChild<QToolButton*>("ToolButton7");
    ASSERT_NE(button, nullptr);
    emit button->customContextMenuRequested(QPoint(1, 1));
    auto* window = main.findChild<Timageproc*>("Timageproc");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    auto* depth_bar = window->findChild<QSlider*>("TrackBar2");
    EXPECT_EQ(window->findChild<QSlider*>("TrackBar1")->value(), 9);
    EXPECT_EQ(depth_bar->value(), 4);
    depth_bar->setValue(25);
    EXPECT_EQ(c.EnhanceBlend.load(), 25);
    EXPECT_EQ(c.EnhanceClip.load(), 9);
    window->findChild<QPushButton*>("Button1")->click();
    EXPECT_FALSE(window->isVisible());
}

}  // namespace
}  // namespace vdl::ui
