// The multi-camera page and the display windows over a camera manager with idle cameras.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>

#include "engine/settings/tregconfig.h"
#include "testing/scriptedprompter.h"
#include "ui/grid/tdraggedwebcam.h"
#include "ui/liveview/decodedframes.h"
#include "ui/liveview/liveframerouter.h"
#include "ui/multicam/displaywindows.h"
#include "ui/multicam/livepicturedrag.h"
#include "ui/multicam/multicampage.h"
#include "ui/passwordgates.h"
#include "ui/startuprules.h"
#include "ui/tests/multicamkit.h"
#include "ui/tests/uicamerafixture.h"

namespace {

using namespace vdl::engine;
using vdl::ui::DecodedFrames;
using vdl::ui::DisplayWindowOptions;
using vdl::ui::DisplayWindows;
using vdl::ui::MultiCamGrid;
using vdl::ui::MultiCamPage;
using vdl::ui::testing::Frame;
using vdl::ui::testing::Solid;

using vdl::ui::testkit::In;

// Lists the stored camera numbers row by row. It reads Cells() and not CellCameraAt(), which gives
// 0 for a camera that does not exist, so a number without a camera still shows up here.
std::vector<int> Shown(const MultiCamGrid& grid) {
    std::vector<int> out;
    for (int r = 0; r < grid.Rows(); ++r)
        for (int c = 0; c < grid.Cols(); ++c) out.push_back(grid.Cells()[CellIndex(r, c)]);
    return out;
}

// A null image gives an invalid QColor, whose channels are 0, so Near() does not take a missing
// picture for red, green or blue.
QColor Centre(const QImage& image) {
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

// Each channel may differ by up to 23: 255 matches 232 but not 231. The pure test colours are 255
// apart in at least one channel, so they cannot be mistaken for each other.
bool Near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 &&
           std::abs(a.blue() - b.blue()) < 24;
}

// Adds the default backup settings, where the rotation period is kept, and password gates answered
// by a script. The tests build their own page or windows over the shared context_, manager_ and
// decoded_.
class MultiCamTest : public vdl::ui::testing::CameraFixture {
  protected:
    void SetUp() override {
        CameraFixture::SetUp();
        context_.BackupSettings = vdl::ui::DefaultBackupSettings();
    }
    // The operator password "kala" in force, asked through the scripted prompter.
    std::function<bool()> OperatorGate() {
        // Calling this switches the operator password on in context_ at once, not when the gate is
        // first used.
        context_.Extra1.SetUseOperatorPassword(true);
        context_.Extra1.SetOperatorPassword(tregconfig::ScrambleText("kala"));
        context_.Extra1.SetAdminPassword(tregconfig::ScrambleText("hauki"));
        // The page and the windows want a yes or no, while PasswordGates throws on refusal, so the
        // exception becomes false here. The lambda uses the fixture's gates_ and must not outlive
        // the test.
        return [this] {
            try {
                gates_.CheckOperatorPassword();
                return true;
            } catch (const std::exception&) {
                return false;
            }
        };
    }
    // Builds a layout whose cells are numbered from 1 row by row: 2 x 2 gives 1, 2, 3, 4. Tests
    // that need other cameras overwrite single cells afterwards.
    DisplayWindowLayout Window(std::string name, int rows, int cols, QRect at) {
        DisplayWindowLayout w;
        w.name = std::move(name);
        w.rows = rows;
        w.cols = cols;
        FillCells(w.cells, rows, cols);
        w.left = at.left();
        w.top = at.top();
        w.width = at.width();
        w.height = at.height();
        return w;
    }

    // gates_ keeps using prompter_, so prompter_ is declared first: it is then built before gates_
    // and destroyed after it.
    vdl::testing::ScriptedPrompter prompter_;
    vdl::ui::PasswordGates gates_{context_, prompter_, [](bool) {}};
    DecodedFrames decoded_;
};

TEST_F(MultiCamTest, RotationBoxKeepsThePeriodInTheBackupSettingsBehindTheGate) {
    Load({"A", "B", "C"});
    MultiCamPage page(context_, *manager_, decoded_);
    page.SetOperatorGate(OperatorGate());
    // Start-up with rotation on: the box's click handler starts the timer (gate passed by a
    // typed password here; the start-up suspends the gate instead).
    prompter_.TypeNext("kala");
    page.ApplyRotationSetting(7);
    EXPECT_TRUE(page.RotateBox().isChecked());
    EXPECT_TRUE(page.RotateTimer().isActive());
    // The period is stored in seconds and the timer runs in milliseconds: 7 becomes 7000.
    EXPECT_EQ(page.RotateTimer().interval(), 7000);
    EXPECT_EQ(vdl::ui::I32At(context_.BackupSettings, vdl::ui::kBackupRotation), 7);

    // The operator unchecks it: off, stored negative.
    page.RotateBox().setChecked(false);
    // setChecked() does not emit clicked, so the handler is called by hand after the box has its
    // new state. "kala" is still cached from the start, so no answer is scripted for this step.
    page.rotatecheckboxClick();
    EXPECT_FALSE(page.RotateTimer().isActive());
    // The sign holds the on/off state and the size holds the period, so switching off does not
    // lose the 7 seconds.
    EXPECT_EQ(vdl::ui::I32At(context_.BackupSettings, vdl::ui::kBackupRotation), -7);

    // A refused password: the box goes back, nothing changes.
    context_.CachedPassword.clear();
    // With the cache emptied above, the gate has to ask again and gets a wrong answer.
    prompter_.TypeNext("ahven");
    page.RotateBox().setChecked(true);
    page.rotatecheckboxClick();
    // The handler runs after the box has already changed, so a refusal has to uncheck it again.
    // The stored -7 stays as it was.
    EXPECT_FALSE(page.RotateBox().isChecked());
    EXPECT_FALSE(page.RotateTimer().isActive());
    EXPECT_EQ(vdl::ui::I32At(context_.BackupSettings, vdl::ui::kBackupRotation), -7);

    // Stored 0 means 5 s, off.
    page.ApplyRotationSetting(0);
    EXPECT_EQ(page.Period().value(), 5);
    EXPECT_FALSE(page.RotateBox().isChecked());
    // A damaged record's least int is a period at the box's top, off.
    page.ApplyRotationSetting(-2147483647 - 1);
    // The least int has no positive counterpart in an int, so its period cannot be had by plain
    // negation; the box shows its maximum instead.
    EXPECT_EQ(page.Period().value(), page.Period().maximum());
    EXPECT_FALSE(page.RotateBox().isChecked());
    EXPECT_TRUE(prompter_.ScriptUsedUp());
}

TEST_F(MultiCamTest, RotationTickSkipsDisabledCamerasAndWithNoneEnabledChangesNothing) {
    Load({"A", "B", "C", "D", "E", "F"});
    MultiCamPage page(context_, *manager_, decoded_);
    page.ApplyGridSize(1, 3);
    EXPECT_EQ(Shown(page.Grid()), (std::vector<int>{1, 2, 3}));
    // Cameras 2 and 5 are left enabled for three cells, so one of them has to appear twice.
    for (int n : {1, 3, 4, 6}) Camera(n).SetEnabled(false);
    page.autorotatetimerTimer();  // after 3: 5, then 2, 5
    // The search goes on after the last shown camera, 3. 4 is disabled, so 5 comes first; 6 and 1
    // are passed over for 2; 3 and 4 are passed over for 5 again.
    EXPECT_EQ(Shown(page.Grid()), (std::vector<int>{5, 2, 5}));
    for (int n : {2, 5}) Camera(n).SetEnabled(false);
    page.autorotatetimerTimer();
    // With no enabled camera there is nothing to move on to, so the cells keep their numbers even
    // though 5 and 2 are now disabled as well.
    EXPECT_EQ(Shown(page.Grid()), (std::vector<int>{5, 2, 5}));
}

TEST_F(MultiCamTest, CellsKeepTheLastPictureAtTheSmallestCoveringScaleCaptionOnACopy) {
    Load({"Piha", "Katu"});
    DisplayWindows windows(context_, *manager_, decoded_);
    windows.RestoreDisplayWindows(
        EncodeDisplayWindows(In(1, Window("Ikkuna", 2, 2, QRect(10, 10, 320, 240)))));
    auto* window = windows.Window(1);
    ASSERT_NE(window, nullptr);
    window->FormShow();
    auto& grid = window->Grid();
    // 2 x 2 cells of (320 / 2 - 5) x (240 / 2 - 5): a quarter of 640 x 480 covers them.
    ASSERT_EQ(grid.DefaultColWidth(), 155);
    ASSERT_EQ(grid.DefaultRowHeight(), 115);

    // Frame() counts cameras from 0 while the grid counts from 1, so index 0 here is camera 1 in
    // CameraPicture(1).
    const auto first = Frame(0, Solid(640, 480, Qt::red));
    window->ShowCameraFrame(first, false, 0, false);
    // 640 x 480 divided by 4 is 160 x 120, which covers the 155 x 115 cell. Divided by 8 it would
    // be 80 x 60, too small.
    EXPECT_EQ(grid.CameraPicture(1).size(), QSize(160, 120));
    EXPECT_TRUE(Near(Centre(grid.CameraPicture(1)), Qt::red));
    // Camera 2's frame leaves camera 1's picture in place; camera 3 has no cell.
    window->ShowCameraFrame(Frame(1, Solid(640, 480, Qt::blue)), false, 0, false);
    EXPECT_TRUE(Near(Centre(grid.CameraPicture(1)), Qt::red));
    EXPECT_TRUE(Near(Centre(grid.CameraPicture(2)), Qt::blue));
    // Painted: each picture fills its cell, cameras 3 and 4 do not exist, grid lines between.
    const QImage painted = grid.viewport()->grab().toImage();
    EXPECT_TRUE(Near(painted.pixelColor(grid.CellRect(0, 0).center()), Qt::red));
    // CellRect() takes the column first, so (1, 0) is the second cell of the top row, where camera
    // 2 is. CellIndex() and CellCameraAt() take the row first.
    EXPECT_TRUE(Near(painted.pixelColor(grid.CellRect(1, 0).center()), Qt::blue));
    EXPECT_EQ(painted.pixel(grid.CellRect(1, 1).center()),
              grid.palette().color(QPalette::Base).rgb());
    // The grid line lies on the last pixel column of the cell's rectangle. It is painted in a
    // plain palette colour, so the comparison can be exact.
    EXPECT_EQ(painted.pixel(grid.CellRect(0, 0).right(), 10),
              grid.palette().color(QPalette::Mid).rgb());

    // Captions on: the cell's picture carries it, the shared decode does not.
    tcaptionsettingsrec captions;
    captions.SetCaptionOn(true);
    captions.SetTemplate("KAMERA");
    captions.SetFontSize(20);
    captions.SetFontColor(0xFFFFFF);
    captions.SetBackgroundColor(0x000000);
    context_.CaptionSettings.Set(captions);
    const auto second = Frame(0, Solid(640, 480, Qt::green));
    window->ShowCameraFrame(second, false, 0, false);
    // 4 is the same reduction the cell uses, so this is the decoded picture the cell started from,
    // and the two sizes have to agree.
    const QImage shared = decoded_.Picture(second, 4);
    // QImage comparison also depends on the pixel format. Converting first leaves the caption as
    // the reason why the two differ.
    const QImage shown = grid.CameraPicture(1).convertToFormat(shared.format());
    ASSERT_EQ(shown.size(), shared.size());
    EXPECT_NE(shown, shared);
    // Every eighth pixel in both directions has to be green still. White text or its black
    // background drawn into the shared picture would fail Near() and would show up for other users
    // of the same decode.
    for (int y = 0; y < shared.height(); y += 8)
        for (int x = 0; x < shared.width(); x += 8)
            ASSERT_TRUE(Near(shared.pixelColor(x, y), Qt::green)) << x << "," << y;
}

// Skip count 1 with the page shown and a window on camera 3: each shows every second frame of
// camera 3 by a counter of its own.
TEST_F(MultiCamTest, PageAndWindowSkipByTheirOwnCounters) {
    Load({"A", "B", "C"});
    MultiCamPage page(context_, *manager_, decoded_);
    page.resize(400, 300);
    page.ApplyGridSize(1, 3);
    DisplayWindows windows(context_, *manager_, decoded_);
    auto layout = Window("Kolme", 1, 1, QRect(0, 0, 200, 150));
    // The 1 x 1 layout would show camera 1, so its only cell is set to camera 3, the camera that
    // sends the frames below.
    layout.cells[0] = 3;
    windows.RestoreDisplayWindows(EncodeDisplayWindows(In(1, layout)));

    vdl::ui::LiveFrameRouter router(context_, *manager_, clock_);
    router.VisiblePage = [] { return vdl::ui::MainPage::MultiCamera; };
    router.SkipCount = [] { return 1; };
    router.SkipCurrent = [] { return false; };
    // The router passes the skip count on to the windows, which do their own skipping. The page's
    // callback gets only the frame, so the skipping for the page is done before that call.
    router.DisplayWindowsFrame = [&](const CameraFrame& f, bool current, int skip, bool sc) {
        windows.ShowCameraFrame(f, current, skip, sc);
    };
    router.MultiCamFrame = [&](const CameraFrame& f) { page.Grid().ShowCameraFrame(f); };
    int quick_bar = 0;
    router.QuickBarFrame = [&](const CameraFrame&) { ++quick_bar; };
    context_.CurrentCamera = 1;

    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    // What both views should show after each frame: the first is skipped and leaves them empty,
    // green is shown, blue is skipped so green stays, yellow is shown. One counter shared by both
    // views would advance twice a frame and give one view every frame and the other none.
    const QColor expected[] = {QColor(), Qt::green, Qt::green, Qt::yellow};
    for (int i = 0; i < 4; ++i) {
        router.FrameArrived(Frame(2, Solid(320, 240, colours[i])));
        const QImage on_page = page.Grid().CameraPicture(3);
        const QImage in_window = windows.Window(1)->Grid().CameraPicture(3);
        if (i == 0) {
            EXPECT_TRUE(on_page.isNull());
            EXPECT_TRUE(in_window.isNull());
            continue;
        }
        EXPECT_TRUE(Near(Centre(on_page), expected[i])) << "frame " << i;
        EXPECT_TRUE(Near(Centre(in_window), expected[i])) << "frame " << i;
    }
    // Of the four frames, the second and fourth got through.
    EXPECT_EQ(quick_bar, 2);  // a skipped frame reaches no quick bar either
}

TEST_F(MultiCamTest, DisplayWindowsRestoreAndSaveTheSameBytesWithSidesClamped) {
    Load({"A", "B"});
    DisplayWindows windows(context_, *manager_, decoded_);
    auto first = Window("Aula", 3, 4, QRect(40, 30, 320, 240));
    first.cells[CellIndex(2, 3)] = 57;  // a camera that is gone stays in the layout
    auto second = Window("Window 6", 1, 2, QRect(300, 200, 200, 100));
    // Slots 1 and 6 leave a gap on purpose: a window has to come back in its own slot and under
    // its own menu item, not in the next free one.
    const DispWinsImage stored = EncodeDisplayWindows(In({{1, first}, {6, second}}));
    windows.RestoreDisplayWindows(stored);
    // Lets the pending show, move and resize events run, so that the geometry saved below is what
    // the windows ended up with.
    QApplication::processEvents();
    EXPECT_EQ(windows.OpenCount(), 2);
    EXPECT_TRUE(windows.MenuItem(1)->isVisible());
    EXPECT_EQ(windows.MenuItem(6)->text().toStdString(), "Window 6");
    EXPECT_FALSE(windows.MenuItem(2)->isVisible());
    EXPECT_TRUE(windows.Window(1)->windowFlags() & Qt::WindowStaysOnTopHint);
    // Camera 57 does not exist, so the cell counts as empty, but the number is kept in the layout.
    // That is why the saved bytes can equal the stored ones.
    EXPECT_EQ(windows.Window(1)->Grid().CellCameraAt(2, 3), 0);
    // Frame position and client size both ways: nothing moves or grows.
    EXPECT_EQ(windows.SaveDisplayWindows(), stored);
    // A second save gives the same bytes, so saving does not itself change what is saved next
    // time.
    EXPECT_EQ(windows.SaveDisplayWindows(), stored);

    // Rows and columns out of 1..10 come back clamped.
    for (const auto& [stored_side, used] : {std::pair{0, 1}, {11, 10}, {50, 10}}) {
        // The record is filled in directly, so that sides out of range get into the image as a
        // damaged registry value would.
        tdispwinrec rec;
        rec.SetUsed(true);
        rec.SetName("X");
        rec.SetRows(stored_side);
        rec.SetCols(stored_side);
        rec.SetWidth(300);
        rec.SetHeight(200);
        DispWinsImage image;
        // Records in the image are counted from 0 and windows from 1, so record 0 comes back as
        // Window(1).
        rec.IntoImage(image, 0);
        DisplayWindows again(context_, *manager_, decoded_);
        again.RestoreDisplayWindows(image);
        EXPECT_EQ(again.Window(1)->Grid().Rows(), used) << stored_side;
        EXPECT_EQ(again.Window(1)->Grid().Cols(), used) << stored_side;
        // Saving writes the clamped sides, not the ones read: a stored 50 is 10 after one restore
        // and save.
        const auto saved = tdispwinrec::FromImage(again.SaveDisplayWindows(), 0);
        EXPECT_EQ(saved.Rows(), used);
        EXPECT_EQ(saved.Cols(), used);
    }
}

TEST_F(MultiCamTest, NewWindowsFillTheSlotsAndTheNinthIsRefused) {
    Load({"A"});
    DisplayWindows windows(context_, *manager_, decoded_);
    std::vector<int> asked;
    // Stands in for the options dialog and notes the slot it was asked for, so the order of use
    // can be checked.
    windows.AskOptions = [&](int slot) {
        asked.push_back(slot);
        // A name longer than the field is cut.
        return DisplayWindowOptions{std::string(200, 'n'), 12, 3};
    };
    std::vector<std::string> messages;
    windows.ShowMessage = [&](const std::string& m) { messages.push_back(m); };
    for (int i = 0; i < 8; ++i) windows.NewDisplayWindow1Click();
    EXPECT_EQ(windows.OpenCount(), 8);
    EXPECT_EQ(asked, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(windows.Window(4)->Name().size(), 127u);
    // The 12 rows asked for are clamped to 10, while the 3 columns are within range.
    EXPECT_EQ(windows.Window(4)->Grid().Rows(), 10);
    // 10 rows of 3 make 30 cells, all 0: a new window starts with no cameras, unlike the page's
    // grid, which starts numbered.
    EXPECT_EQ(Shown(windows.Window(4)->Grid()), std::vector<int>(30, 0));
    EXPECT_TRUE(messages.empty());

    windows.NewDisplayWindow1Click();
    EXPECT_EQ(messages, (std::vector<std::string>{"Näyttöikkunoita auki jo maksimimäärä"}));
    // The limit is checked before the options are asked, so the operator does not fill in a window
    // that cannot be opened.
    EXPECT_EQ(asked.size(), 8u);

    // A freed slot is the next one used.
    windows.Window(3)->CloseWithoutGate();
    QApplication::processEvents();
    windows.NewDisplayWindow1Click();
    // Slot 3 is the only free one among eight, so the new window takes its number and the total is
    // 8 again.
    EXPECT_EQ(asked.back(), 3);
    EXPECT_EQ(windows.OpenCount(), 8);
}

TEST_F(MultiCamTest, AWrongPasswordKeepsTheWindowAndTheCloseFreesItsSlot) {
    Load({"A"});
    DisplayWindows windows(context_, *manager_, decoded_);
    windows.OperatorGate = OperatorGate();
    windows.RestoreDisplayWindows(
        EncodeDisplayWindows(In(2, Window("Piha", 2, 2, QRect(0, 0, 200, 200)))));
    auto* window = windows.Window(2);
    ASSERT_NE(window, nullptr);
    prompter_.TypeNext("ahven");
    // close() returns false when the window turns the close event down, which is how a refused
    // gate keeps it open, in its slot and in the menu.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(windows.Window(2), window);
    EXPECT_TRUE(windows.MenuItem(2)->isVisible());

    // The refused "ahven" is now in the cache but matches no stored password, so the second close
    // asks again.
    prompter_.TypeNext("kala");
    EXPECT_TRUE(window->close());
    EXPECT_EQ(windows.Window(2), nullptr);
    EXPECT_FALSE(windows.MenuItem(2)->isVisible());
    EXPECT_TRUE(prompter_.ScriptUsedUp());

    // The station's close asks nothing.
    windows.RestoreDisplayWindows(
        EncodeDisplayWindows(In(1, Window("Katu", 1, 1, QRect(0, 0, 100, 100)))));
    windows.CloseAll();
    EXPECT_EQ(windows.OpenCount(), 0);
    EXPECT_EQ(prompter_.Count("password"), 2);
}

TEST_F(MultiCamTest, OnlyDropsFromThisProgramPlaceACamera) {
    Load({"A", "B", "C"});
    MultiCamPage page(context_, *manager_, decoded_);
    page.resize(400, 300);
    page.ApplyGridSize(2, 2);
    // Gives the grid a current camera, so a drop that did get through would put camera 3 in the
    // cell.
    page.Grid().CurrentCamera = [] { return 3; };
    auto& grid = page.Grid();
    const QPoint inside = grid.CellRect(1, 0).center();

    // Qt names no source for a drag from another program.
    QMimeData foreign;
    // The type and the data are those of a real camera drag, so the refusal has to come from the
    // missing source and not from unknown content.
    foreign.setData(vdl::ui::tdraggedwebcam::kMimeType, QByteArray("3"));
    QDropEvent drop(inside, Qt::CopyAction, &foreign, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid.viewport(), &drop);
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_EQ(Shown(grid), (std::vector<int>{1, 2, 3, 4}));

    // Places the camera directly, without a drop event. The point is in column 1 of row 0, so the
    // second number in the row-by-row list changes.
    EXPECT_TRUE(grid.PlaceCamera(inside, 3));
    EXPECT_EQ(Shown(grid), (std::vector<int>{1, 3, 3, 4}));
    // A point outside all cells returns false and leaves the layout alone.
    EXPECT_FALSE(grid.PlaceCamera(QPoint(5000, 5000), 1));
    EXPECT_EQ(Shown(grid), (std::vector<int>{1, 3, 3, 4}));
    // Camera 4 does not exist: its cell is empty.
    EXPECT_EQ(grid.CellCameraAt(1, 1), 0);
}

TEST(LivePictureDrag, CarriesTheCurrentCameraOnceTheMoveIsLongEnough) {
    QWidget picture;
    int current = 4;
    vdl::ui::LivePictureDrag drag(picture, [&] { return current; });
    const int far = QApplication::startDragDistance();
    // A move of exactly the start distance is enough, and one pixel less is not.
    EXPECT_EQ(drag.DragCamera({10, 10}, {10 + far, 10}), 4);
    EXPECT_EQ(drag.DragCamera({10, 10}, {10 + far - 1, 10}), std::nullopt);
    // The lambda holds current by reference, so the drag sees the new value. 0 means no camera, so
    // even a long move carries nothing.
    current = 0;
    EXPECT_EQ(drag.DragCamera({10, 10}, {10 + far, 10 + far}), std::nullopt);
}

}  // namespace
