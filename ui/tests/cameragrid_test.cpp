/*
 * Drives a real CameraGrid with synthetic input: the tests load cameras, build the grid, send it
 * mouse and key events or direct calls, and check the current camera, the marks, the settings or
 * the colour of single pixels. The fixture's context_ and manager_ are the shared state: the grid
 * is built on both, and the expectations read them back. MakeGrid has to run first in each test,
 * because the other helpers work on what it creates. Cameras are numbered from 1, while cells,
 * columns and rows count from 0.
 */
#include "ui/grid/cameragrid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "ui/liveview/liveview.h"
#include "ui/liveview/statuspanel.h"
#include "ui/tests/uicamerafixture.h"

namespace {

using namespace vdl::ui;
using vdl::ui::testing::CameraFixture;

class CameraGridTest : public CameraFixture {
  protected:
    CameraGrid& MakeGrid(const std::vector<std::string>& names, int cols = 2) {
        Load(names);
        grid_ = std::make_unique<CameraGrid>(context_, *manager_);
        // The pixel positions in the tests rest on these 100 by 80 cells: with two columns, camera
        // 2 starts at x 100 and camera 3 at y 80.
        grid_->SetDefaultColWidth(100);
        grid_->SetDefaultRowHeight(80);
        grid_->SetColCount(cols);
        grid_->SizeThumbnailRows();
        grid_->resize(cols * 100 + 30, 400);
        return *grid_;
    }
    QImage Shot() { return grid_->viewport()->grab().toImage(); }
    // Forces the alpha byte to opaque, because qRgb and QColor::rgb give opaque values and the
    // comparison covers all 32 bits.
    QRgb At(const QImage& img, int x, int y) { return img.pixel(x, y) | 0xFF000000u; }

    void Click(int cell, Qt::KeyboardModifiers mods = Qt::NoModifier,
               Qt::MouseButton button = Qt::LeftButton) {
        // Cells are counted row by row: with two columns, cell 4 is column 0 of row 2, which is
        // camera 5 in load order.
        const QRect r = grid_->CellRect(cell % grid_->ColCount(), cell / grid_->ColCount());
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(r.center()),
                          grid_->viewport()->mapToGlobal(QPointF(r.center())), button, button,
                          mods);
        QApplication::sendEvent(grid_->viewport(), &press);
        // A release names the button that went up, but the set of buttons still held is empty by
        // then.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(r.center()),
                            grid_->viewport()->mapToGlobal(QPointF(r.center())), button,
                            Qt::NoButton, mods);
        QApplication::sendEvent(grid_->viewport(), &release);
    }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent e(QEvent::KeyPress, key, mods);
        // Sent straight to the grid instead of its viewport, so the test does not depend on
        // keyboard focus.
        QApplication::sendEvent(grid_.get(), &e);
    }
    std::vector<int> Marked() {
        std::vector<int> out;
        for (int n = 1; n <= manager_->Count(); ++n)
            if (Camera(n).Marked) out.push_back(n);
        return out;
    }

    // Empty until MakeGrid runs; Shot, Click and Key dereference it unchecked.
    std::unique_ptr<CameraGrid> grid_;
};

TEST_F(CameraGridTest, DrawsOneCellPerCameraAndBlankCellsAfter) {
    CameraGrid& grid = MakeGrid({"Piha", "Halli", "Portti"});
    // Three cameras in two columns need a second row, which leaves cell (1, 1) without a camera.
    // CameraAt takes the column first, so (0, 1) is camera 3.
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.CameraAt(0, 0), 1);
    EXPECT_EQ(grid.CameraAt(0, 1), 3);
    EXPECT_EQ(grid.CameraAt(1, 1), -1);
    const QImage shot = Shot();
    const QRgb base = grid.palette().color(QPalette::Base).rgb();
    const QRgb face = grid.palette().color(QPalette::Button).rgb();
    // Each camera's bevel in button face at its corner; the fourth cell is empty.
    for (QPoint corner : {QPoint(1, 1), QPoint(101, 1), QPoint(1, 81)}) {
        EXPECT_EQ(At(shot, corner.x(), corner.y()), face) << corner.x() << "," << corner.y();
    }
    // The middle of the fourth cell, where only the background may show.
    EXPECT_EQ(At(shot, 150, 120), base);
}

TEST_F(CameraGridTest, LedBannerAndMarksFollowTheCameraState) {
    CameraGrid& grid = MakeGrid({"A", "B", "C"});
    // The states are set directly on the cameras, with no stream running, and must be in place
    // before the grab that paints them.
    Camera(1).Running = true;
    Camera(1).SetEffectiveMode(0);  // every frame: lime
    Camera(2).ConnectionLost = true;
    Camera(3).Marked = true;
    grid.SetStatusLEDs(true);
    const QImage shot = Shot();
    // LED (w - 16, h - 16) to (w - 8, h - 8) of cell 1.
    EXPECT_EQ(At(shot, 100 - 12, 80 - 12), qRgb(0, 255, 0));
    // A stopped camera's LED is the shadow colour.
    EXPECT_EQ(At(shot, 200 - 12, 80 - 12), grid.palette().color(QPalette::Dark).rgb());
    // Camera 2's banner: red across the middle of its cell.
    EXPECT_EQ(At(shot, 110, 40 + 3), qRgb(255, 0, 0));
    // Camera 3 marked: highlight frame at (1, 1) of its cell.
    EXPECT_EQ(At(shot, 50, 81), grid.palette().color(QPalette::Highlight).rgb());

    grid.SetStatusLEDs(false);
    // Needs a fresh grab, since the earlier image keeps the lit LED.
    EXPECT_NE(At(Shot(), 100 - 12, 80 - 12), qRgb(0, 255, 0));
}

TEST_F(CameraGridTest, ClicksSelectAndMarkFromTheClicksOwnModifiers) {
    CameraGrid& grid = MakeGrid({"A", "B", "C", "D", "E", "F"});
    LiveView live(context_, *manager_);
    StatusPanel panel;
    grid.SetLiveView(&live);
    grid.SetStatusPanel(&panel);
    int gates = 0;
    // Counts the calls, so that the press and release of one click can be shown to ask the gate
    // once.
    grid.SetOperatorGate([&] {
        ++gates;
        return true;
    });

    Click(1);  // plain click on camera 2
    EXPECT_EQ(context_.CurrentCamera.load(), 2);
    EXPECT_EQ(Marked(), (std::vector<int>{2}));
    EXPECT_EQ(gates, 1);

    // The range runs from the current camera 2 to camera 5 in cell 4, and the current camera stays
    // where it was.
    Click(4, Qt::ShiftModifier);  // three cells on: 2..5
    EXPECT_EQ(Marked(), (std::vector<int>{2, 3, 4, 5}));
    EXPECT_EQ(context_.CurrentCamera.load(), 2);

    Click(5, Qt::ControlModifier);  // toggles 6 without changing the current camera
    EXPECT_EQ(Marked(), (std::vector<int>{2, 3, 4, 5, 6}));
    // Cell 2 holds camera 3, which the Shift click marked, so the toggle clears it.
    Click(2, Qt::ControlModifier);
    EXPECT_EQ(Marked(), (std::vector<int>{2, 4, 5, 6}));
    EXPECT_EQ(context_.CurrentCamera.load(), 2);

    Click(0);  // plain click: camera 1 alone is marked
    EXPECT_EQ(context_.CurrentCamera.load(), 1);
    EXPECT_EQ(Marked(), (std::vector<int>{1}));

    // A refused gate leaves everything as it was.
    grid.SetOperatorGate([] { return false; });
    Click(3);
    EXPECT_EQ(context_.CurrentCamera.load(), 1);
}

TEST_F(CameraGridTest, ArrowKeysWalkTheGridOrder) {
    CameraGrid& grid = MakeGrid({"A", "B", "C", "D"});
    grid.SelectCamera(1);
    Key(Qt::Key_Up);  // nothing before the first
    EXPECT_EQ(context_.CurrentCamera.load(), 1);
    // Down follows the camera order, not the column: from camera 1 it reaches camera 2 on its
    // right, not camera 3 below.
    Key(Qt::Key_Down);
    EXPECT_EQ(context_.CurrentCamera.load(), 2);
    Key(Qt::Key_Down, Qt::ControlModifier);  // the camera of the last cell
    EXPECT_EQ(context_.CurrentCamera.load(), 4);
    EXPECT_EQ(Marked(), (std::vector<int>{4}));
    // With Shift, Up jumps from camera 4 to the first cell instead of stepping to camera 3.
    Key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(context_.CurrentCamera.load(), 1);
    EXPECT_EQ(grid.Row(), 0);
    EXPECT_EQ(grid.Col(), 0);
}

TEST_F(CameraGridTest, SelectingAnotherCameraStoresTheEnhancerValuesOfTheFirst) {
    CameraGrid& grid = MakeGrid({"A", "B"});
    grid.SelectCamera(1);
    // A stored 0 is read as 5.
    EXPECT_EQ(context_.EnhanceClip.load(), 5);
    // These edits touch only the live values in the context; the switch to camera 2 is what
    // carries them into camera 1's settings.
    context_.EnhanceOn = true;
    context_.EnhanceClip = 12;
    context_.EnhanceBlend = 7;
    grid.SelectCamera(2);
    const auto first = Camera(1).Settings();
    EXPECT_TRUE(first->EnhanceOn());
    EXPECT_EQ(first->EnhanceClip(), 12);
    EXPECT_EQ(first->EnhanceBlend(), 7);
    // Camera 2's own values (none stored) take over.
    EXPECT_FALSE(context_.EnhanceOn.load());
    // Would still be 7 if the switch stored the old values without loading the new ones.
    EXPECT_EQ(context_.EnhanceBlend.load(), 5);
}

TEST_F(CameraGridTest, SelectionOfCamerasWithoutACellDoesNothing) {
    CameraGrid& grid = MakeGrid({"A", "B", "C"});
    grid.SelectCamera(1);
    manager_->ClearGridOrder();
    // Only cameras 1 and 3 get a cell. Camera 2 exists but has none, and camera 9 does not exist
    // at all.
    manager_->SetGridPosition(1, 0);
    manager_->SetGridPosition(3, 1);
    grid.SelectCamera(2);
    grid.SelectCamera(9);
    EXPECT_EQ(context_.CurrentCamera.load(), 1);

    std::vector<std::string> messages;
    grid.ShowMessage = [&](const std::string& m) { messages.push_back(m); };
    grid.SelectWebcamResult(2);
    // Stops the test here if nothing was reported, as the next line indexes the vector.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], kCameraNotShown);
    grid.SelectWebcamResult(std::nullopt);  // show all again
    grid.SelectWebcamResult(2);
    EXPECT_EQ(context_.CurrentCamera.load(), 2);
}

TEST_F(CameraGridTest, HintsNameDescriptionAndAddress) {
    CameraGrid& grid = MakeGrid({"Piha", "Halli"});
    // Edits a copy of the record and hands it back whole through ReplaceSettings.
    auto record = *Camera(2).Settings();
    record.SetDescription("Varasto");
    Camera(2).ReplaceSettings(record);
    const std::string hint = grid.ShowGridHint(grid.CellRect(1, 0).center());
    // rfind from position 0 is a prefix test: name and description must open the hint, and the
    // address after them is left unchecked.
    EXPECT_EQ(hint.rfind("Halli\nVarasto\n", 0), 0u) << hint;
    EXPECT_EQ(grid.ShowGridHint(grid.CellRect(1, 1).center()), "");  // no camera
    grid.SetWebcamHints(false);
    EXPECT_EQ(grid.ShowGridHint(grid.CellRect(0, 0).center()), "");
}

TEST_F(CameraGridTest, ThumbnailSizeAndColumnsFollowTheGrid) {
    CameraGrid& grid = MakeGrid({"A", "B", "C", "D", "E"});
    const int pacing = context_.PacingDelay.load();
    grid.ApplyThumbnailSize(120, 90);
    EXPECT_EQ(context_.DiskManSettings.ThumbWidth(), 120);
    EXPECT_EQ(context_.PacingDelay.load(), pacing + 22);
    // 370 / 120 gives 3 columns and 200 / 90 gives 2 rows, so 6 cells are in view for 5 cameras.
    grid.resize(370, 200);  // 3 columns, 2 rows visible: all 5 fit
    grid.FitColumns();
    EXPECT_EQ(grid.ColCount(), 3);
    EXPECT_EQ(grid.RowCount(), 2);
    // Now one row of 3 cells is in view, too few for 5 cameras. The scroll bar's width comes off
    // the 370 pixels, which leaves 2 columns and therefore 3 rows.
    grid.resize(370, 100);  // 3 visible cells: room for the scroll bar
    grid.FitColumns();
    EXPECT_EQ(grid.ColCount(), 2);
    EXPECT_EQ(grid.RowCount(), 3);
    // Narrower than a single 120 pixel column, yet the count must not fall to 0.
    grid.resize(20, 100);
    grid.FitColumns();
    EXPECT_EQ(grid.ColCount(), 1);
}

}  // namespace
