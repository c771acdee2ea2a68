// The quick bar window offscreen: its first start, layout and grip, its menus, the stored list
// and what closing from its own menu keeps, and the commands on the bar's cameras.
#include "ui/quickbar/tquickbar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMimeData>
#include <QDropEvent>

#include "ui/appbar/widgetdesktophost.h"
#include "ui/busystate.h"
#include "ui/quickbar/quickbarlist.h"
#include "ui/quickbar/quickbarpaint.h"
#include "ui/tests/uicamerafixture.h"

namespace vdl::ui {
namespace {

using vdl::platform::RegistryKey;
using vdl::platform::RegistryRoot;

// The offscreen screen with docking: the reservation itself is the X11 host's business.
class DockingHost final : public WidgetDesktopHost {
  public:
    using WidgetDesktopHost::WidgetDesktopHost;
    // Overrides the base's answer so that the docked layouts can be checked offscreen; the rest is
    // inherited from WidgetDesktopHost.
    bool CanDock() const override { return true; }
};

// The hooks given to the bar write into the vectors and the counter below, where the tests read
// what the bar asked of its surroundings. They capture the fixture, so a bar must not call them
// after the fixture is gone.
class QuickBarTest : public vdl::ui::testing::CameraFixture {
  protected:
    // Builds a bar on the fixture's cameras and clock and settles it, so tests see its final
    // geometry. A test that needs a stored list or cameras has to set them up before this call.
    std::unique_ptr<Tquickbar> Open() {
        QuickBarHooks h;
        h.SelectCamera = [this](int n) { selected.push_back(n); };
        h.CameraBarClosed = [this] { ++closed; };
        h.SetBusyState = [this](int kind) {
            busy.push_back(kind);
            return true;
        };
        h.ShowMessage = [this](const std::string& m) { messages.push_back(m); };
        h.OpenAddress = [this](const std::string& url) { opened.push_back(url); };
        auto bar = std::make_unique<Tquickbar>(
            context_, manager_.get(), std::move(h), nullptr, clock_,
            [](QWidget& w) { return std::make_unique<DockingHost>(w); });
        Settle(*bar);
        return bar;
    }
    // Ends the slide under way: the window takes its place.
    void Settle(Tquickbar& bar) {
        // The clock jumps first, so no real time is waited for; then the slide is stepped until
        // SlideStep returns false. Qt's pending events are handled last, after the final move.
        clock_.Advance(std::chrono::seconds(3));
        while (bar.Core().SlideStep()) {
        }
        QApplication::processEvents();
    }
    // Opens the key anew at each call, so a test can fill the list before a bar opens and read
    // what is stored afterwards.
    RegistryKey List() { return RegistryKey(RegistryRoot::User, kQuickBarListKey, true); }

    std::vector<int> selected;
    std::vector<int> busy;
    std::vector<std::string> messages;
    std::vector<std::string> opened;
    int closed = 0;
};

// Turns a menu into one comparable list. Separators become "-", so their places are checked along
// with the items, and the "&" of a shortcut letter stays in the text.
std::vector<QString> Captions(const QMenu& menu) {
    std::vector<QString> c;
    for (const QAction* a : menu.actions()) c.push_back(a->isSeparator() ? "-" : a->text());
    return c;
}

TEST_F(QuickBarTest, AFirstStartDocksAtTheTopWithTheGripAtTheLeft) {
    Load({"Piha", "Ovi"});
    auto bar = Open();
    EXPECT_EQ(bar->windowTitle(), "Kamerapalkki");
    EXPECT_EQ(bar->Core().Data().Edge(), abeTop);
    EXPECT_EQ(bar->Core().Data().HorzDockSize(), 80);
    EXPECT_EQ(bar->height(), 80);
    // The grip band takes the left 18 pixels, and the buttons get the remaining width at the full
    // height of 80.
    EXPECT_EQ(bar->tbrQuickBar().geometry(), QRect(18, 0, bar->width() - 18, 80));
    EXPECT_EQ(bar->imgmenu().geometry(), QRect(0, 0, 16, 16));
    const QImage shot = bar->grab().toImage();
    EXPECT_EQ(shot.pixelColor(1, 40), QuickBarColours::Highlight());  // vertical grip lines
    EXPECT_EQ(shot.pixelColor(2, 40), QuickBarColours::Shadow());

    // Docked left the band lies above the buttons and the grip turns horizontal.
    bar->ApplyEdge(abeLeft);
    // A change of edge has to be settled as well before sizes are read.
    Settle(*bar);
    EXPECT_EQ(bar->width(), 100);
    EXPECT_EQ(bar->tbrQuickBar().geometry(), QRect(0, 18, 100, bar->height() - 18));
    const QImage left = bar->grab().toImage();
    // The same pair of lines is now found in rows 1 and 2 instead of columns 1 and 2.
    EXPECT_EQ(left.pixelColor(50, 1), QuickBarColours::Highlight());
    EXPECT_EQ(left.pixelColor(50, 2), QuickBarColours::Shadow());
}

TEST_F(QuickBarTest, MenusHaveTheirItemsInOrder) {
    Load({"Piha"});
    auto bar = Open();
    EXPECT_EQ(Captions(bar->popMenu()),
              (std::vector<QString>{"Poista kaikki", "-", "Käynnistä kamerat kamerapalkissa",
                                    "Pysäytä kamerat kamerapalkissa", "-",
                                    "Käynnistä kaikki kamerat", "Pysäytä kaikki kamerat", "-",
                                    "Palauta Vardolin", "&Sulje kamerapalkki", "-", "Poistu"}));
    // This menu acts on a single button's camera, while the one above acts on the whole bar or on
    // all cameras.
    EXPECT_EQ(Captions(bar->butpopup()),
              (std::vector<QString>{"Poista kamerapalkista", "-", "Käynnistä kamera",
                                    "Pysäytä kamera", "Muokkaa kameraa", "-", "Kopioi kuva",
                                    "Avaa kameran kotisivu"}));
}

TEST_F(QuickBarTest, TheListLoadsKnownNamesAndSavesThemWithoutGaps) {
    Load({"Piha", "Ovi", "Halli"});
    auto k = List();
    k.WriteString("0", "Halli");
    k.WriteString("1", "Poistettu");  // a camera that no longer exists
    k.WriteString("2", "Piha");
    k.WriteString("3", "Piha");       // the same camera twice is allowed
    k.WriteString("5", "Ovi");        // after a gap: not read
    auto bar = Open();
    // Tags are camera numbers in the order of Load, so Halli is 3 and Piha is 1. The unknown name
    // leaves no empty button behind.
    EXPECT_EQ(bar->Buttons().Tags(), (std::vector<int>{3, 1, 1}));
    EXPECT_EQ(bar->Buttons().At(0).hint, "Halli\n\r" + Camera(3).Settings()->SnapshotPath());
    ASSERT_TRUE(bar->SaveState());
    // Saving renumbers from 0 and removes the values left over. "3" and "5" go, and Piha moves
    // from "2" to "1", where the unknown name was.
    EXPECT_EQ(k.ValueNames(), (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(k.ReadString("1"), "Piha");
    // SaveState stores the docking state too, as one binary value of 84 bytes.
    EXPECT_EQ(RegistryKey(RegistryRoot::User, "Software\\Quillon\\Miravell2\\QuickBar", false)
                  .ReadBinary("CAMBARDATA")
                  ->size(),
              84u);
    // The next bar comes back docked where this one was.
    bar->ApplyEdge(abeBottom);
    ASSERT_TRUE(bar->SaveState());
    // The first bar is destroyed before the next one opens, so the edge and the buttons can only
    // come from what was stored.
    bar.reset();
    auto again = Open();
    EXPECT_EQ(again->Core().Data().Edge(), abeBottom);
    EXPECT_EQ(again->Buttons().Tags(), (std::vector<int>{3, 1, 1}));
}

TEST_F(QuickBarTest, ClosingFromItsMenuSavesNothing) {
    Load({"Piha", "Ovi"});
    List().WriteString("0", "Piha");
    auto bar = Open();
    // Both the added button and the new edge are changes that a save would have stored.
    bar->AppendCameraButton(2);
    bar->ApplyEdge(abeRight);
    bar->miExitClick();
    EXPECT_EQ(closed, 1);
    // The unique_ptr must let go, or it would delete a bar that also deletes itself. Qt accepts a
    // second deleteLater for the same object and deletes it once.
    bar.release()->deleteLater();  // the bar frees itself
    QApplication::processEvents();
    EXPECT_EQ(List().ValueNames(), (std::vector<std::string>{"0"}));
    auto again = Open();
    EXPECT_EQ(again->Buttons().Tags(), (std::vector<int>{1}));
    EXPECT_EQ(again->Core().Data().Edge(), abeTop);  // no docking state was ever stored
}

TEST_F(QuickBarTest, TheBarsCamerasStartAndStopSkippingButtonsWithoutACamera) {
    Load({"Piha", "Ovi", "Halli"});
    auto bar = Open();
    bar->AppendCameraButton(3);
    // Placed between two valid buttons, so the start has to pass over it and still reach camera 1.
    bar->AppendCameraButton(9);  // a camera number that holds no camera
    bar->AppendCameraButton(1);
    // Nothing starts while a stop of the cameras or the close runs: the stop has passed the
    // cameras it stopped, and they would run on after it.
    context_.Stopping = true;
    // The two flags are set one at a time, so each must block the start by itself.
    bar->StartCamsonCambar1Click();
    context_.Stopping = false;
    context_.CloseStarted = true;
    bar->StartCamsonCambar1Click();
    context_.CloseStarted = false;
    EXPECT_EQ(manager_->RunningCount(), 0);
    // A blocked start must not announce itself either, or a busy state would begin with no cameras
    // running.
    EXPECT_TRUE(busy.empty());
    bar->StartCamsonCambar1Click();
    EXPECT_TRUE(Camera(1).Running.load());
    // Ovi is loaded but has no button on the bar, so it stays stopped.
    EXPECT_FALSE(Camera(2).Running.load());
    EXPECT_TRUE(Camera(3).Running.load());
    // Two cameras started, but the busy state began once for the whole command.
    EXPECT_EQ(busy, (std::vector<int>{kCameraBusyBegin}));
    bar->StopCamsonCambar1Click();
    EXPECT_EQ(manager_->RunningCount(), 0);
    EXPECT_EQ(busy, (std::vector<int>{kCameraBusyBegin, kCameraBusyEnd}));
}

TEST_F(QuickBarTest, RemoveAndClearActOnTheButtons) {
    Load({"Piha", "Ovi", "Halli"});
    auto bar = Open();
    for (int n : {1, 2, 3}) bar->AppendCameraButton(n);
    bar->Remove1Click();  // nothing pressed yet
    EXPECT_EQ(bar->Buttons().Count(), 3);
    // The button index counts from 0, so 1 is the second button. The SelectCamera hook receives
    // the camera number 2, not the index.
    bar->tbrQuickBar().ButtonPressed(1, Qt::LeftButton, QPoint(10, 10));
    EXPECT_EQ(selected, (std::vector<int>{2}));
    // Remove takes the button pressed last, so camera 2 goes and the order of the others is kept.
    bar->Remove1Click();
    EXPECT_EQ(bar->Buttons().Tags(), (std::vector<int>{1, 3}));
    bar->ClearAllCams1Click();
    EXPECT_EQ(bar->Buttons().Count(), 0);
}

TEST_F(QuickBarTest, TheHomePageOpensOnlyForAnHttpAddress) {
    // No cameras are loaded yet, so the click can only end in the message.
    auto empty = Open();
    empty->BrowseHomepage1Click();
    EXPECT_EQ(messages, (std::vector<std::string>{"Määritettyjä kameroita ei ole"}));
    empty.reset();
    Load({"Piha"});
    // No button has been pressed on this bar, so the current camera decides which page opens.
    context_.CurrentCamera = 1;
    auto bar = Open();
    // Drops the message of the first bar, so the later check covers this click alone.
    messages.clear();
    bar->BrowseHomepage1Click();
    const std::string url = Camera(1).WebPageUrl();
    // rfind from position 0 matches only at the start, which makes this a prefix test. It is an
    // ASSERT because the expectations below hold only for an http address.
    ASSERT_EQ(url.rfind("http:", 0), 0u);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(opened, (std::vector<std::string>{url}));
}

TEST_F(QuickBarTest, LinksFromOtherProgramsShowTheCopyCursorAndAddNothing) {
    Load({"Piha"});
    auto bar = Open();
    bar->AppendCameraButton(1);
    auto& toolbar = bar->tbrQuickBar();
    QMimeData text;
    text.setText("http://127.0.0.1/cam\nftp://127.0.0.1/");
    QDragEnterEvent enter(QPoint(30, 30), Qt::CopyAction | Qt::MoveAction, &text, Qt::LeftButton,
                          Qt::NoModifier);
    // sendEvent calls the handler directly and returns after it, so no real drag with a mouse is
    // needed.
    QApplication::sendEvent(&toolbar, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent over(QPoint(30, 30), Qt::CopyAction | Qt::MoveAction, &text, Qt::LeftButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&toolbar, &over);
    EXPECT_TRUE(over.isAccepted());
    // Both copy and move were offered. The answer must be copy, because after a move the source
    // program may delete its original.
    EXPECT_EQ(over.dropAction(), Qt::CopyAction);
    QDropEvent drop(QPointF(30, 30), Qt::CopyAction | Qt::MoveAction, &text, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(&toolbar, &drop);
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    EXPECT_EQ(bar->Buttons().Tags(), (std::vector<int>{1}));

    // A camera drag that does not come from this process is refused.
    QMimeData camera;
    // The type is the bar's own and "1" is a loaded camera, so only the origin can be the reason
    // for the refusal. No drag is running in this process, so these events have no source widget.
    camera.setData("application/x-vardolin-camera", "1");
    QDragEnterEvent camera_enter(QPoint(30, 30), Qt::MoveAction, &camera, Qt::LeftButton,
                                 Qt::NoModifier);
    QApplication::sendEvent(&toolbar, &camera_enter);
    EXPECT_FALSE(camera_enter.isAccepted());
    QDragMoveEvent foreign(QPoint(30, 30), Qt::CopyAction | Qt::MoveAction, &camera,
                           Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&toolbar, &foreign);
    EXPECT_FALSE(foreign.isAccepted());
    // The drop is sent although the enter was refused, so the drop handler has to check the origin
    // by itself.
    QDropEvent foreign_drop(QPointF(30, 30), Qt::MoveAction, &camera, Qt::LeftButton,
                            Qt::NoModifier);
    QApplication::sendEvent(&toolbar, &foreign_drop);
    EXPECT_EQ(bar->Buttons().Tags(), (std::vector<int>{1}));
}

TEST_F(QuickBarTest, AButtonShowsItsCameraAndIsBlankWithoutOne) {
    Load({"Piha"});
    auto bar = Open();
    bar->AppendCameraButton(1);
    bar->AppendCameraButton(7);
    // 18 pixels of grip and two buttons of 92 give a width of 202. Inside the toolbar the second
    // button starts at x = 92, so 92 + 4 is the same spot as 4 in the first.
    bar->resize(18 + 2 * 92, 80);
    QApplication::processEvents();
    // Set after the bar has opened; the grab paints the toolbar again and so picks up the flag.
    Camera(1).MotionMarker = true;
    const QImage shot = bar->tbrQuickBar().grab().toImage();
    EXPECT_EQ(shot.pixelColor(4, 30), QColor(Qt::red));     // the motion mark of camera 1
    EXPECT_EQ(shot.pixelColor(3, 30), QuickBarColours::Highlight());
    EXPECT_NE(shot.pixelColor(92 + 4, 30), QColor(Qt::red));  // no camera 7: blank
    EXPECT_NE(shot.pixelColor(92 + 3, 30), QuickBarColours::Highlight());
}

}  // namespace
}  // namespace vdl::ui
