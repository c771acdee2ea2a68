// The docking bar's rules on an in-memory desktop (1024 x 768, 1-pixel borders, 16-pixel
// scroll bars) with a clock that moves only when the test says so.
#include "ui/appbar/appbarcore.h"

#include <limits>

#include <gtest/gtest.h>

#include "testing/fakeclock.h"
#include "testing/golden.h"
#include "platform/registry.h"
#include "testing/temphome.h"
#include "ui/tests/fakedesktophost.h"

namespace vdl::ui {
namespace {

using namespace std::chrono_literals;
using vdl::ui::testing::FakeDesktop;
using vdl::ui::testing::FakeDesktopHost;

// One bar with its own host and clock. Members are initialised in the order they are declared, so
// host and clock must stay above core, whose constructor takes them. The warning callback captures
// this, so a Bar has to stay where it was built: a copy would go on counting warnings in the old
// object.
struct Bar {
    explicit Bar(FakeDesktop& desktop) : host(desktop), core(host, clock) {
        core.WarnAutoHideTaken = [this](const char* text) {
            ++warnings;
            warning = text;
        };
    }
    FakeDesktopHost host;
    vdl::testing::FakeClock clock;
    AppBarCore core;
    int warnings = 0;
    std::string warning;
};

// The desktop has to be declared before bar, which is built on it. core and host are references
// into bar, so a test can change the host between calls and read back what the core did to it. A
// second Bar on the same desktop plays another program's bar.
class AppBarCoreTest : public ::testing::Test {
  protected:
    FakeDesktop desktop;
    Bar bar{desktop};
    AppBarCore& core = bar.core;
    FakeDesktopHost& host = bar.host;
};

// Outside the floating area the nearer side is found by scaling the distances from the centre
// (512, 384) with the opposite screen dimension. For (10, 300) they are 502 across and 84 up: 768
// * 502 = 385536 is more than 1024 * 84 = 86016, so left wins over top. The floating area spans x
// from 16 to 1008, which leaves 5 and 1020 outside it.
TEST_F(AppBarCoreTest, EdgeFromPointFollowsTheFlagsAndTheScreenDiagonals) {
    core.Data().SetEdge(abeTop);  // the stored edge, for the case with nothing allowed
    struct Case {
        std::uint8_t flags;
        int x, y;
        std::uint8_t edge;
    } cases[] = {
        {31, 512, 384, abeFloat},    // inside the work area less the scroll bars
        {31, 5, 384, abeLeft},       {31, 1020, 384, abeRight},
        {31, 512, 3, abeTop},        {31, 512, 765, abeBottom},
        {31, 10, 300, abeLeft},      // near the left side, not far enough up for the top
        {15, 112, 84, abeLeft},      // on the diagonal (768 * 400 = 1024 * 300): left or right
        {15, 912, 684, abeRight},    {15, 512, 100, abeTop},
        {16, 5, 384, abeFloat},      // only floating allowed: floating wherever
        {0, 5, 384, abeTop},         // nothing allowed: the stored edge stays
        {2 | 16, 5, 384, abeFloat},  // left not allowed, floating is
        {2, 5, 384, abeTop},         // left not allowed, floating neither: stored edge
        {1, 512, 3, abeTop},         // top not allowed, only left: stored edge (top)
    };
    // The rows share one core, and late rows still expect the stored top edge after earlier ones
    // gave left, right and floating. EdgeFromPoint must therefore answer without changing the
    // record.
    for (const auto& c : cases)
        EXPECT_EQ(core.EdgeFromPoint(c.flags, c.x, c.y), c.edge)
            << "flags " << int(c.flags) << " at " << c.x << "," << c.y;
}

// The point (5, 384) lies in the left margin, so floating can come only from Ctrl. Flags of 15
// lack the 16 bit that allows floating, and the same point then gives left although Ctrl is still
// down.
TEST_F(AppBarCoreTest, CtrlProposesFloatingOnlyWhenFloatingIsAllowed) {
    host.ctrl = true;
    EXPECT_EQ(core.EdgeAtCursor(5, 384), abeFloat);
    core.Data().SetFlags(15);
    EXPECT_EQ(core.EdgeAtCursor(5, 384), abeLeft);
}

// The vertical dock size is the bar's width at the left and right edges, the horizontal one its
// height at top and bottom. With 30 pixels taken at the top, a top bar spans 30 to 110, while a
// bottom bar still starts at 768 - 80 = 688.
TEST_F(AppBarCoreTest, DockRectPerEdgeStopsAtOtherBarsUnlessAutoHidden) {
    desktop.others = {0, 30, 0, 0};  // another program's bar holds 30 pixels at the top
    core.Data().SetVertDockSize(100);
    core.Data().SetHorzDockSize(80);
    struct Case {
        std::uint8_t edge;
        BarRect rect;
    } cases[] = {
        {abeLeft, {0, 30, 100, 768}},
        {abeTop, {0, 30, 1024, 110}},
        {abeRight, {924, 30, 1024, 768}},
        {abeBottom, {0, 688, 1024, 768}},
    };
    for (const auto& c : cases) {
        // Odd starting values show that a docked edge fills in all four sides, and further down
        // that floating leaves the caller's rectangle as it was.
        BarRect r{1, 2, 3, 4};
        core.DockRect(c.edge, r);
        EXPECT_EQ(r, c.rect) << "edge " << int(c.edge);
    }
    BarRect f{1, 2, 3, 4};
    core.DockRect(abeFloat, f);
    EXPECT_EQ(f, (BarRect{1, 2, 3, 4}));
    // An auto-hide bar ignores the 30 pixels held by the other bar and is laid out from the
    // screen's own edge.
    core.Data().SetAutoHide(1);
    BarRect top;
    core.DockRect(abeTop, top);
    EXPECT_EQ(top, (BarRect{0, 0, 1024, 80}));
}

TEST_F(AppBarCoreTest, DockingReservesItsSpaceAndFloatingGivesItBack) {
    // With the slide effect off, a move is finished when the call returns, so the window can be
    // checked at once without advancing the clock.
    core.Data().SetSlideEffect(0);
    core.Data().SetHorzDockSize(80);
    core.Start(BarRect::FromSize(100, 100, 178, 145));
    EXPECT_EQ(host.window, BarRect::FromSize(100, 100, 178, 145));
    core.ApplyEdge(abeTop);
    EXPECT_EQ(host.window, (BarRect{0, 0, 1024, 80}));
    EXPECT_EQ(host.WorkArea(), (BarRect{0, 80, 1024, 768}));
    EXPECT_EQ(host.stackings.back(), BarStacking::Topmost);
    EXPECT_FALSE(host.frames.back());
    // Floating brings back the rectangle given to Start, so docking must not overwrite the
    // remembered float place.
    core.ApplyEdge(abeFloat);
    EXPECT_EQ(host.window, BarRect::FromSize(100, 100, 178, 145));
    EXPECT_EQ(host.WorkArea(), desktop.screen);
    EXPECT_TRUE(host.frames.back());
    core.ApplyEdge(abeTop);
    // Stopping while still docked has to return the reserved strip, or the work area would stay 80
    // pixels short.
    core.Stop();
    EXPECT_EQ(host.WorkArea(), desktop.screen);
}

// When the host cannot dock, a request for the left edge is turned into floating in the record as
// well, so the stored edge agrees with what is on screen.
TEST_F(AppBarCoreTest, WithoutDockingTheBarFloats) {
    host.can_dock = false;
    core.Data().SetSlideEffect(0);
    core.Start(BarRect::FromSize(10, 20, 178, 145));
    core.ApplyEdge(abeLeft);
    EXPECT_EQ(core.Data().Edge(), abeFloat);
    EXPECT_EQ(host.window, BarRect::FromSize(10, 20, 178, 145));
    EXPECT_EQ(host.WorkArea(), desktop.screen);
}

// Two 1-pixel borders stay visible when the bar is hidden: a left bar 100 wide goes to -98..2, a
// bottom bar 80 high to 766..846. Its thickness is kept and it is only shifted off the screen,
// with the work area still the full screen.
TEST_F(AppBarCoreTest, AHiddenAutoHideBarReservesNothingAndLeavesTwoBorderWidths) {
    core.Data().SetSlideEffect(0);
    core.Data().SetAutoHide(1);
    core.Data().SetHorzDockSize(80);
    core.Data().SetVertDockSize(100);
    core.Start(BarRect::FromSize(100, 100, 178, 145));
    struct Case {
        std::uint8_t edge;
        BarRect hidden;
        BarRect shown;
    } cases[] = {
        {abeLeft, {-98, 0, 2, 768}, {0, 0, 100, 768}},
        {abeTop, {0, -78, 1024, 2}, {0, 0, 1024, 80}},
        {abeRight, {1022, 0, 1122, 768}, {924, 0, 1024, 768}},
        {abeBottom, {0, 766, 1024, 846}, {0, 688, 1024, 768}},
    };
    for (const auto& c : cases) {
        core.ApplyEdge(c.edge);
        EXPECT_FALSE(core.BarShown());
        EXPECT_EQ(host.window, c.hidden) << int(c.edge);
        EXPECT_EQ(host.WorkArea(), desktop.screen);
        EXPECT_TRUE(host.OwnsAutoHide(static_cast<TAppBarEdge>(c.edge)));
        core.ShowOrHide(true);
        EXPECT_EQ(host.window, c.shown) << int(c.edge);
        // The tick hides it again once the pointer is away and the bar is not active.
        host.cursor_x = 512;
        host.cursor_y = 384;
        // An active bar stays out even with the pointer in the middle of the screen; the tick
        // hides it once the host is no longer active.
        host.active = true;
        core.AutoHideTick();
        EXPECT_EQ(host.window, c.shown);
        host.active = false;
        core.AutoHideTick();
        EXPECT_EQ(host.window, c.hidden);
    }
    // Moving to another edge frees the old edge's auto-hide place.
    EXPECT_FALSE(host.OwnsAutoHide(abeLeft));
}

// The first bar owns the top edge's auto-hide place on the shared desktop. The refused bar has its
// own auto-hide setting cleared and then docks as an ordinary one, reserving 80 pixels. It starts
// at 0 because the hidden first bar reserves nothing.
TEST_F(AppBarCoreTest, ASecondAutoHideBarOnAnEdgeWarnsOnceAndDocksNormally) {
    Bar first(desktop);
    first.core.Data().SetSlideEffect(0);
    first.core.Data().SetAutoHide(1);
    first.core.ApplyEdge(abeTop);
    core.Data().SetSlideEffect(0);
    core.Data().SetAutoHide(1);
    core.Data().SetHorzDockSize(80);
    core.ApplyEdge(abeTop);
    // Applying the edge again must not repeat the warning; auto-hide is already off in the record
    // by then.
    core.Reapply();
    EXPECT_EQ(bar.warnings, 1);
    EXPECT_EQ(bar.warning,
              "There is already an auto hidden window on this edge.\n\r"
              "Only one auto hidden window is allowed on each edge.");
    EXPECT_EQ(core.Data().AutoHide(), 0);
    EXPECT_EQ(host.window, (BarRect{0, 0, 1024, 80}));
    EXPECT_EQ(host.WorkArea(), (BarRect{0, 80, 1024, 768}));
    EXPECT_EQ(first.warnings, 0);
}

// Widths go in steps of 92 from the minimum of 124: 124, 216, 308. Half a step is 46, so 169 (45
// over) falls back to 124 and 170 (46 over) goes up to 216.
TEST_F(AppBarCoreTest, SizesSnapToTheStepOnceTheDragPassesHalfAStep) {
    core.Data().SetEdge(abeFloat);
    core.Data().SetMinWidth(124);
    core.Data().SetHorzSizeInc(92);
    core.Data().SetVertSizeInc(0);
    const std::pair<int, int> widths[] = {{124, 124}, {169, 124}, {170, 216}, {261, 216},
                                          {262, 308}, {353, 308}};
    for (const auto& [dragged, snapped] : widths) {
        // The side opposite the dragged one must stay put: dragging the right side keeps left at
        // 100, dragging the bottom left corner keeps right at 500.
        BarRect r{100, 50, 100 + dragged, 150};
        core.Sizing(BarSide::Right, r);
        EXPECT_EQ(r, (BarRect{100, 50, 100 + snapped, 150})) << dragged;
        BarRect l{500 - dragged, 50, 500, 150};
        core.Sizing(BarSide::BottomLeft, l);
        EXPECT_EQ(l, (BarRect{500 - snapped, 50, 500, 150})) << dragged;  // height free
    }
}

// Position and size are interpolated over the default 400 ms. After 100 ms a quarter is done: left
// 50, top 10, width 100 - 10 = 90. Fractions of the change are cut off, so at 399 ms left is 199
// (from 199.5) and the width has lost 39 of its 40, giving 61.
TEST_F(AppBarCoreTest, ASlideMovesTheWindowAtEachTickAndEndsOnTheTarget) {
    core.Start(BarRect::FromSize(0, 0, 100, 100));
    host.moves.clear();
    const BarRect target = BarRect::FromSize(200, 40, 60, 100);
    core.SlideTo(target);
    EXPECT_EQ(core.Geometry(), target);  // the logical place is the target at once
    EXPECT_TRUE(host.moves.empty());
    const std::pair<int, BarRect> frames[] = {
        {0, BarRect::FromSize(0, 0, 100, 100)},   {100, BarRect::FromSize(50, 10, 90, 100)},
        {200, BarRect::FromSize(100, 20, 80, 100)}, {399, BarRect::FromSize(199, 39, 61, 100)},
    };
    int at = 0;
    for (const auto& [ms, rect] : frames) {
        // The table holds times since the start of the slide, while Advance takes a difference, so
        // the clock moves on by 100, 100 and 199 ms.
        bar.clock.Advance(std::chrono::milliseconds(ms - at));
        at = ms;
        EXPECT_TRUE(core.SlideStep());
        EXPECT_EQ(host.window, rect) << ms;
    }
    // At exactly 400 ms SlideStep returns false, and that same call places the window on the
    // target.
    bar.clock.Advance(1ms);
    EXPECT_FALSE(core.SlideStep());
    EXPECT_EQ(host.window, target);
    EXPECT_FALSE(core.Sliding());

    host.full_window_drag = false;  // no animation: the move is one jump
    host.moves.clear();
    core.SlideTo(BarRect::FromSize(0, 0, 100, 100));
    EXPECT_EQ(host.moves.size(), 1u);
    EXPECT_FALSE(core.Sliding());
}

// The core learns of a full-screen window by asking the host at the tick, so the stacking changes
// in AutoHideTick even though this bar does not auto-hide.
TEST_F(AppBarCoreTest, AFullScreenWindowPutsAnAlwaysOnTopBarBelowUntilItGoes) {
    core.Data().SetSlideEffect(0);
    core.ApplyEdge(abeTop);
    host.active = true;
    host.full_screen = true;
    core.AutoHideTick();
    EXPECT_TRUE(core.FullScreenAppOpen());
    EXPECT_EQ(host.stackings.back(), BarStacking::Bottom);
    host.full_screen = false;
    core.AutoHideTick();
    EXPECT_EQ(host.stackings.back(), BarStacking::Topmost);
    // A bar that is not always on top gets normal stacking, not the bottom, even while the
    // full-screen window is open.
    core.Data().SetAlwaysOnTop(0);
    host.full_screen = true;
    core.AutoHideTick();
    EXPECT_EQ(host.stackings.back(), BarStacking::Normal);
}

// Start gives the float size 178 x 145. Dragged out of the top edge, the bar takes that size
// again, with its top at the pointer and centred on it: left is 512 - 178 / 2 = 423.
TEST_F(AppBarCoreTest, DraggingADockedBarOutHangsItsFloatSizeFromThePointer) {
    core.Data().SetSlideEffect(0);
    core.Start(BarRect::FromSize(300, 200, 178, 145));
    core.ApplyEdge(abeTop);
    core.BeginMove();
    BarRect r = host.window;
    core.Moving(512, 384, r);  // the middle of the screen
    EXPECT_EQ(r, BarRect::FromSize(512 - 89, 384, 178, 145));
    EXPECT_EQ(core.CurrentEdge(), abeFloat);
    EXPECT_EQ(host.frames.back(), false);  // the frame waits for the end of the move
    // Moving only rewrites the proposed rectangle. The test plays the window system's part and
    // puts the window there, and EndMove then stores the edge and the place the window really has.
    host.MoveWindow(r);
    core.EndMove();
    EXPECT_EQ(core.Data().Edge(), abeFloat);
    EXPECT_EQ(core.Data().FloatRect(), r);
    EXPECT_TRUE(host.frames.back());
    EXPECT_EQ(host.WorkArea(), desktop.screen);

    // Back to the left side: the proposal snaps to the dock rectangle while dragging.
    core.BeginMove();
    // No dock size was set in this test, so the left bar takes the default of 72 pixels, and the
    // work area begins at 72 once the move ends.
    BarRect l = host.window;
    core.Moving(3, 384, l);
    EXPECT_EQ(l, (BarRect{0, 0, 72, 768}));
    host.MoveWindow(l);
    core.EndMove();
    EXPECT_EQ(core.Data().Edge(), abeLeft);
    EXPECT_EQ(host.WorkArea(), (BarRect{72, 0, 1024, 768}));
}

// EndMove takes the new thickness from the window itself: 768 - 600 = 168. The reserved strip
// grows with it, leaving a work area that ends at 600.
TEST_F(AppBarCoreTest, AMoveEndingOnItsOwnEdgeKeepsTheSizeItWasGiven) {
    core.Data().SetSlideEffect(0);
    core.ApplyEdge(abeBottom);
    core.BeginMove();
    host.MoveWindow({0, 600, 1024, 768});  // the inner side dragged up
    core.EndMove();
    EXPECT_EQ(core.Data().HorzDockSize(), 168);
    EXPECT_EQ(host.WorkArea(), (BarRect{0, 0, 1024, 600}));
}

// A window 768 high matches the full screen height, so its size is refused and the earlier 178 x
// 145 stays. The new position (40, 0) is still taken, as place and size are judged separately.
TEST_F(AppBarCoreTest, AFloatSizeAsLargeAsTheWorkAreaIsNotKept) {
    core.Data().SetSlideEffect(0);
    core.Start(BarRect::FromSize(10, 10, 178, 145));
    core.ApplyEdge(abeLeft);
    core.BeginMove();
    BarRect r = host.window;
    host.ctrl = true;
    core.Moving(3, 384, r);  // Ctrl: floating even on the side
    host.MoveWindow(BarRect::FromSize(40, 0, 72, 768));  // as tall as the screen
    core.EndMove();
    EXPECT_EQ(core.Data().FloatRect(), BarRect::FromSize(40, 0, 178, 145));
}

// A docked bar can be resized only at the side facing the desktop, which for a top bar is the
// bottom. A corner is reduced to that side, and the outer side becomes a plain border that cannot
// be dragged.
TEST_F(AppBarCoreTest, HitTestDragsFromTheClientAndSizesOnlyTheInnerSide) {
    const BarRect client{0, 0, 1024, 80};
    core.Data().SetSlideEffect(0);
    core.ApplyEdge(abeTop);
    // A client hit turns into a caption hit, which drags the bar, when the first flag is set and
    // the second clear; the next two lines change one flag at a time.
    EXPECT_EQ(core.HitTest(BarHit::Client, true, false, 5, 5, client), BarHit::Caption);
    EXPECT_EQ(core.HitTest(BarHit::Client, true, true, 5, 5, client), BarHit::Client);
    EXPECT_EQ(core.HitTest(BarHit::Client, false, false, 5, 5, client), BarHit::Client);
    EXPECT_EQ(core.HitTest(BarHit::Bottom, false, false, 5, 81, client), BarHit::Bottom);
    EXPECT_EQ(core.HitTest(BarHit::BottomLeft, false, false, 0, 81, client), BarHit::Bottom);
    EXPECT_EQ(core.HitTest(BarHit::Top, false, false, 5, -1, client), BarHit::Border);
    // A size step of 0 means the bar cannot be sized in that direction, so even the inner side
    // turns into a border.
    core.Data().SetVertSizeInc(0);
    EXPECT_EQ(core.HitTest(BarHit::Bottom, false, false, 5, 81, client), BarHit::Border);

    // While floating, a corner loses the direction whose step is 0: with the horizontal step at 0,
    // top left acts as top and bottom right as bottom. With both steps at 0 nothing is left but
    // the border.
    core.ApplyEdge(abeFloat);
    core.Data().SetVertSizeInc(1);
    core.Data().SetHorzSizeInc(0);
    struct Case {
        BarHit in, out;
    } floating[] = {{BarHit::Left, BarHit::Border},     {BarHit::Top, BarHit::Top},
                    {BarHit::TopLeft, BarHit::Top},      {BarHit::BottomRight, BarHit::Bottom}};
    for (const auto& c : floating)
        EXPECT_EQ(core.HitTest(c.in, false, false, 0, 0, client), c.out);
    core.Data().SetVertSizeInc(0);
    EXPECT_EQ(core.HitTest(BarHit::TopLeft, false, false, 0, 0, client), BarHit::Border);
    core.Data().SetHorzSizeInc(1);
    EXPECT_EQ(core.HitTest(BarHit::TopLeft, false, false, 0, 0, client), BarHit::Left);
}

// The default maximum thickness is half the screen: 768 / 2 = 384 for a top bar and 1024 / 2 = 512
// for a left one. Along the edge the full screen length is allowed. The two minimums differ so
// that a mix-up shows: the top bar's minimum width is the vertical 100, not the horizontal 80.
TEST_F(AppBarCoreTest, LimitsFollowTheEdge) {
    core.Data().SetSlideEffect(0);
    core.Data().SetMinVertDockSize(100);
    core.Data().SetMinHorzDockSize(80);
    core.ApplyEdge(abeTop);
    const BarLimits top = core.Limits();
    EXPECT_EQ(top.min_width, 100);
    EXPECT_EQ(top.max_width, 1024);
    EXPECT_EQ(top.max_height, 384);
    core.ApplyEdge(abeLeft);
    const BarLimits left = core.Limits();
    EXPECT_EQ(left.max_width, 512);
    EXPECT_EQ(left.max_height, 768);
}

// ---- The stored record -------------------------------------------------------------------------

TEST(CambarDataTest, DefaultsHaveTheirBytes) {
    using vdl::testing::I32Patch;
    // The whole record is compared as bytes, because it is stored in that form: a field that moved
    // would pass its own getter and setter but fail here. The first four bytes hold the record's
    // length, 84, and later ones the screen size given to Defaults and its halves, 512 and 384.
    const auto expected = vdl::testing::ImageOf(
        84, {I32Patch(0, 84), {4, {5, 31, 0, 1, 1}}, I32Patch(12, 400), I32Patch(16, 1),
             I32Patch(20, 1), I32Patch(24, 72), I32Patch(28, 72), I32Patch(56, 1024),
             I32Patch(60, 768), I32Patch(72, 512), I32Patch(76, 384), {80, {2}}});
    EXPECT_TRUE(vdl::testing::BytesEqual(CAMBARDATA::Defaults(1024, 768).Bytes(), expected));
}

// Damage is handled in two ways. A wrong length or an unknown edge refuses the whole record; other
// bad fields are repaired one by one and the rest is kept. A good record, including a float place
// on the second screen, has to come through unchanged.
TEST(CambarDataTest, DamagedRecordsAreMadeSafe) {
    const CAMBARDATA defaults = CAMBARDATA::Defaults(1024, 768);
    const BarRect screens[] = {{0, 0, 1024, 768}, {1024, 0, 2048, 768}};
    CAMBARDATA good = defaults;
    good.SetEdge(abeTop);
    good.SetFloatRect(BarRect::FromSize(1500, 100, 200, 150));  // on the second screen
    const auto decode = [&](const CAMBARDATA& r) { return DecodeCambarData(r.Bytes(), defaults, screens); };
    ASSERT_TRUE(decode(good));
    EXPECT_EQ(*decode(good), good);

    // One byte short of the full 84 is already refused.
    EXPECT_FALSE(DecodeCambarData(std::span(good.bytes).first(83), defaults, screens));
    CAMBARDATA r = good;
    r.SetEdge(6);
    EXPECT_FALSE(decode(r));

    r = good;
    r.SetTaskEntry(9);
    r.SetFlags(0xFF);
    r.SetHorzDockSize(-5);
    r.SetMinWidth(-1);
    r.SetHorzSizeInc(-92);
    auto d = decode(r);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->TaskEntry(), abtFloatDependent);
    EXPECT_EQ(d->Flags(), 31);
    EXPECT_EQ(d->HorzDockSize(), 72);
    EXPECT_EQ(d->MinWidth(), 0);
    EXPECT_EQ(d->HorzSizeInc(), 1);

    // A slide time out of range also switches the slide effect off, and the time returns to 400.
    // The longest accepted time is 2000, as the next case shows.
    for (const int slide : {0, -3, 2001}) {
        r = good;
        r.SetSlideTime(slide);
        d = decode(r);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->SlideEffect(), 0) << slide;
        EXPECT_EQ(d->SlideTime(), 400) << slide;
    }
    r = good;
    r.SetSlideTime(2000);
    EXPECT_EQ(decode(r)->SlideTime(), 2000);

    // A float rectangle that touches no screen keeps its size and moves to the origin. An inverted
    // one keeps its left and top and gets zero width and height, so later code does not meet a
    // negative size.
    r = good;
    r.SetFloatRect(BarRect::FromSize(5000, -4000, 200, 150));  // on no screen
    EXPECT_EQ(decode(r)->FloatRect(), BarRect::FromSize(0, 0, 200, 150));
    r.SetFloatRect({300, 300, 100, 100});  // a negative size
    EXPECT_EQ(decode(r)->FloatRect(), (BarRect{300, 300, 300, 300}));

    // Sides and sizes far beyond any desktop: held within kMaxBarPixels, so a width or a
    // height never overflows.
    constexpr int kLow = std::numeric_limits<int>::min(), kHigh = std::numeric_limits<int>::max();
    // From the lowest to the highest int the width would be 4294967295, which does not fit in an
    // int, so the sides have to be limited before any subtraction. In the first row right lies
    // left of left, which gives width 0, and the height comes down to the screen's 768.
    struct Far { BarRect stored, decoded; };
    for (const Far& c : {Far{{167831552, -2147462936, 596, 65792}, {0, 0, 0, 768}},
                         Far{{kLow, kLow, kHigh, kHigh},
                             {-kMaxBarPixels, -kMaxBarPixels, kMaxBarPixels, kMaxBarPixels}},
                         Far{{10, 20, kHigh, 400}, {10, 20, kMaxBarPixels, 400}}}) {
        r = good;
        r.SetFloatRect(c.stored);
        d = decode(r);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->FloatRect(), c.decoded) << c.stored.left << "," << c.stored.top;
        // Decoding a repaired record again must change nothing, or a record would drift with every
        // save and load.
        EXPECT_EQ(decode(*d), d);
    }
    // Sizes out of range return to their defaults instead of being cut to the limit: the maximum
    // goes back to 512 and the minimum width to 0. kMaxBarPixels itself is still accepted, one
    // more is not.
    r = good;
    r.SetMaxVertDockSize(kHigh);
    r.SetMinWidth(kMaxBarPixels + 1);
    r.SetVertDockSize(kMaxBarPixels);
    d = decode(r);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->MaxVertDockSize(), 512);
    EXPECT_EQ(d->MinWidth(), 0);
    EXPECT_EQ(d->VertDockSize(), kMaxBarPixels);
}

class CambarStoreTest : public vdl::testing::TempHome {};

TEST_F(CambarStoreTest, TheRecordGoesToTheUserRootAndOnlyItsOwnSizeLoads) {
    const BarRect screens[] = {{0, 0, 1024, 768}};
    CAMBARDATA r = CAMBARDATA::Defaults(1024, 768);
    // Needs a registry without a saved record, so the fixture has to start clean; a missing value
    // is reported as false.
    EXPECT_FALSE(LoadCambarData(r, screens));  // no key yet
    r.SetEdge(abeBottom);
    r.SetHorzDockSize(80);
    ASSERT_TRUE(SaveCambarData(r));
    // The value is read straight from the registry, not through LoadCambarData, so a wrong key or
    // name shared by saving and loading would still be noticed.
    const auto stored = vdl::platform::RegistryKey(vdl::platform::RegistryRoot::User,
                                                   "Software\\Quillon\\Miravell2\\QuickBar", false)
                            .ReadBinary("CAMBARDATA");
    ASSERT_TRUE(stored);
    EXPECT_TRUE(vdl::testing::BytesEqual(*stored, r.Bytes()));

    // Starts from defaults whose edge and dock size differ from the saved ones, so equality proves
    // that the load filled the record in.
    CAMBARDATA loaded = CAMBARDATA::Defaults(1024, 768);
    ASSERT_TRUE(LoadCambarData(loaded, screens));
    EXPECT_EQ(loaded, r);

    // Overwrites the good value with its first 60 bytes. The load has to fail and leave the
    // caller's record as it was, without a partial copy.
    vdl::platform::RegistryKey(vdl::platform::RegistryRoot::User,
                               "Software\\Quillon\\Miravell2\\QuickBar", false)
        .WriteBinary("CAMBARDATA", std::span(r.bytes).first(60));
    CAMBARDATA kept = CAMBARDATA::Defaults(1024, 768);
    EXPECT_FALSE(LoadCambarData(kept, screens));
    EXPECT_EQ(kept, CAMBARDATA::Defaults(1024, 768));
}

}  // namespace
}  // namespace vdl::ui
