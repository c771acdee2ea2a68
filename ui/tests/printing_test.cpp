/*
 * Prints test pictures through a station's print commands into PDF files and reads those back with
 * pdfimages and pdftoppm, so the finished document is what gets judged. The fixture feeds the
 * commands a picture and a grid that a test sets beforehand, and errors arrive at the scripted
 * prompter as messages. A page gathers pictures until its grid is full or it is sent, and then
 * becomes a numbered document such as kuvat-1.pdf. The later tests work the page setup and status
 * windows and the main window's menus, pressing buttons in modal windows from a timer.
 */
#include <algorithm>
#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include "engine/settings/tregconfig.h"
#include "platform/error.h"
#include "recordings/printing/printstatus.h"
#include "recordings/tests/exportfixtures.h"
#include "ui/printing/qtprintbackend.h"
#include "ui/printing/tpagesetup.h"
#include "ui/printing/tprintstatus.h"
#include "ui/tests/alarmstationfixture.h"
#include "ui/tsupamain.h"

namespace vdl::ui {
namespace {

namespace fs = std::filesystem;
using vdl::rec::testkit::PatternPicture;
using vdl::rec::testkit::RunTool;

// Images on each page of a PDF, from pdfimages' list.
int ImageCount(const fs::path& pdf) {
    // The listing has two heading lines and then a line for each image, so six images make eight
    // lines.
    std::istringstream in(RunTool("pdfimages", {"-list", pdf.string()}));
    int lines = 0;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) ++lines;
    // Empty output would give -2; it is held at 0.
    return std::max(0, lines - 2);  // two header lines
}

// A page rendered by pdftoppm in grey: width, height and the pixels.
struct Raster {
    int w = 0, h = 0;
    // One byte for each pixel, row after row from the top, so (x, y) is at y * w + x.
    std::string pixels;
    bool Ink(int x, int y) const {
        // Where char is signed, a white pixel of 255 would read as -1 and pass for ink; the cast
        // prevents that. Callers keep x and y inside the raster.
        return static_cast<unsigned char>(pixels[static_cast<size_t>(y) * w + x]) < 200;
    }
};

Raster Render(const fs::path& pdf, const fs::path& prefix) {
    // At 40 dots to the inch, one hundredth of the page is just a few pixels. With -singlefile the
    // output is named prefix.pgm, without a page number.
    RunTool("pdftoppm", {"-r", "40", "-gray", "-singlefile", pdf.string(), prefix.string()});
    const std::string pgm = vdl::rec::testkit::ReadFile(prefix.string() + ".pgm");
    std::istringstream in(pgm);
    std::string magic;
    Raster r;
    int max = 0;
    in >> magic >> r.w >> r.h >> max;
    // Exactly one whitespace byte ends the header. Skipping more could swallow pixels that happen
    // to have the value of a space or a line feed.
    in.get();
    r.pixels = pgm.substr(static_cast<size_t>(in.tellg()));
    return r;
}

// The station prints to a file under the temporary folder, while shown_ and layout_ take the place
// of the display and the page setup window.
class PrintingTest : public testkit::AlarmStationTest {
  protected:
    Station& Ready() {
        auto& s = Make();
        // EXPECT is used because ASSERT can't be used in a function that returns a value.
        EXPECT_TRUE(s.InitSystem());
        EXPECT_NE(s.QtPrinting(), nullptr);
        // The documents get a running number before the extension: kuvat-1.pdf, kuvat-2.pdf.
        s.QtPrinting()->SetOutputFile((Temp() / "kuvat.pdf").string());
        s.Printing().SetWindowSide(Side());
        return s;
    }
    PrintWindowSide Side() {
        PrintWindowSide side;
        // The functions read the members when a command runs, so a test can change them between
        // commands.
        side.shown_picture = [this] { return shown_; };
        side.colour_depth = [] { return 24; };
        side.edit_layout = [this](int& rows, int& columns) {
            // No layout means that the user cancelled the page setup.
            if (!layout_) return false;
            rows = layout_->first;
            columns = layout_->second;
            return true;
        };
        return side;
    }
    // Runs a menu command as the window does: its error goes to the prompter.
    void Command(void (PrintCommands::*command)()) {
        station_->RunCommand([this, command] { (station_->Printing().*command)(); });
    }

    // A null image means that there is nothing on display.
    QImage shown_;
    std::optional<std::pair<int, int>> layout_;
};

TEST_F(PrintingTest, StartUpMakesThePrinterObjectFromTheStoredGrid) {
    {
        // Stored before the station is made, because the start-up reads the grid from the
        // registry.
        vdl::engine::tregconfig reg;
        auto rec = vdl::engine::textra1rec::Defaults();
        rec.SetPrintRows(9);
        rec.SetPrintColumns(3);
        reg.WriteExtra1(rec);
    }
    auto& s = Make();
    ASSERT_TRUE(s.InitSystem());
    ASSERT_NE(s.Printer(), nullptr);
    EXPECT_EQ(s.Context().Printer, s.Printer());
    // Nine rows are out of range and fall back to 1, not to the nearest limit. Three columns are
    // kept.
    EXPECT_EQ(s.Printer()->Rows(), 1);
    EXPECT_EQ(s.Printer()->Columns(), 3);
    // The corrected number goes back into the record as well.
    EXPECT_EQ(s.Context().Extra1.PrintRows(), 1);
    EXPECT_DOUBLE_EQ(s.Printer()->MarginFraction(), 0.01);
    const auto absent = Station::AbsentStartupSteps();
    EXPECT_EQ(std::count(absent.begin(), absent.end(), "printer object (printing)"), 0);
}

TEST_F(PrintingTest, SixthPictureClosesASixImagePdfAndTheSeventhBeginsAnother) {
    auto& s = Ready();
    // Two rows of three make six cells, so the sixth picture fills the page.
    layout_ = {2, 3};
    Command(&PrintCommands::PageSetup1Click);
    EXPECT_EQ(s.Context().Extra1.PrintRows(), 2);
    EXPECT_EQ(s.Context().Extra1.PrintColumns(), 3);
    for (int i = 0; i < 6; ++i) {
        shown_ = PatternPicture(160, 120, i);
        Command(&PrintCommands::Print2Click);
    }
    // The full page was sent without any send command.
    EXPECT_FALSE(s.Printer()->Printing());
    EXPECT_EQ(ImageCount(Temp() / "kuvat-1.pdf"), 6);
    // The next document is not begun until there is a picture for it.
    EXPECT_FALSE(fs::exists(Temp() / "kuvat-2.pdf"));
    shown_ = PatternPicture(160, 120, 7);
    Command(&PrintCommands::Print2Click);
    EXPECT_TRUE(s.Printer()->Printing());
    EXPECT_EQ(s.Printer()->CellsUsed(), 1);
    // A page open at close is sent.
    s.FormClose();
    EXPECT_EQ(ImageCount(Temp() / "kuvat-2.pdf"), 1);
    EXPECT_EQ(ImageCount(Temp() / "kuvat-1.pdf"), 6);
    EXPECT_EQ(prompter_.Count("message"), 0);
}

TEST_F(PrintingTest, MarginsAreOneHundredthOfThePageOnTheRaster) {
    auto& s = Ready();
    layout_ = {2, 2};
    Command(&PrintCommands::PageSetup1Click);
    // Wide pictures fill their cells' width, tall ones their height.
    for (int i = 0; i < 4; ++i) {
        // The pictures are 4:1 and 1:10, far from the shape of a cell, so it is clear which side
        // limits each of them.
        shown_ = i < 2 ? PatternPicture(400, 100, i) : PatternPicture(40, 400, i);
        // Solid black makes the edge of the ink the edge of the picture.
        shown_.fill(Qt::black);
        Command(&PrintCommands::Print2Click);
    }
    ASSERT_FALSE(s.Printer()->Printing());
    const Raster r = Render(Temp() / "kuvat-1.pdf", Temp() / "page");
    ASSERT_GT(r.w, 100);
    // Row 1 (wide pictures): ink from 1 % of the width, a gap of 1 %, then ink to 1 % before
    // the right edge.
    int y = -1;
    for (int yy = 0; yy < r.h / 2 && y < 0; ++yy)
        for (int x = 0; x < r.w; ++x)
            if (r.Ink(x, yy)) {
                // Two rows below the first ink, clear of a blurred top edge. The outer loop ends
                // because y is no longer negative.
                y = yy + 2;
                break;
            }
    ASSERT_GE(y, 0);
    std::vector<int> edges;  // where ink starts and stops along the row
    bool ink = false;
    // Each change between paper and ink is noted. Two pictures with paper around them give four:
    // start, stop, start, stop.
    for (int x = 0; x < r.w; ++x)
        if (r.Ink(x, y) != ink) {
            ink = !ink;
            edges.push_back(x);
        }
    ASSERT_EQ(edges.size(), 4u);
    // On a raster 330 pixels wide this is 3.3 pixels; the tolerance of 1.5 allows for rounding to
    // whole pixels.
    const double m = r.w * 0.01;
    EXPECT_NEAR(edges[0], m, 1.5);
    EXPECT_NEAR(edges[2] - edges[1], m, 1.5);
    EXPECT_NEAR(r.w - edges[3], m, 1.5);
    // Row 2 (tall pictures): the last ink is 1 % of the height above the bottom edge.
    int last = -1;
    for (int yy = 0; yy < r.h; ++yy)
        for (int x = 0; x < r.w; ++x)
            if (r.Ink(x, yy)) last = yy;
    // The number of blank rows below the last ink.
    EXPECT_NEAR(r.h - 1 - last, r.h * 0.01, 1.5);
}

TEST_F(PrintingTest, CommandsPassTheOperatorGateAndKeepTheGridWhilePrinting) {
    auto& s = Ready();
    UsePasswords(s.Context(), false);
    // A wrong password prints nothing.
    shown_ = PatternPicture(64, 48, 1);
    prompter_.TypeNext(std::string("väärä"));
    Command(&PrintCommands::Print2Click);
    EXPECT_FALSE(s.Printer()->Printing());
    EXPECT_EQ(prompter_.Count("password"), 1);

    // The right password passes the gate, and then the missing picture is reported.
    prompter_.TypeNext(std::string("kala"));
    shown_ = QImage();
    Command(&PrintCommands::Print2Click);
    EXPECT_EQ(prompter_.Texts("message").back(), "Nothing on display");

    // From here on the commands ask for no password, so no more answers are queued.
    s.Context().Extra1.SetUseOperatorPassword(false);
    shown_ = PatternPicture(64, 48, 1);
    layout_ = {2, 2};
    Command(&PrintCommands::PageSetup1Click);
    // One picture in four cells leaves the page open, as the refusals below need.
    Command(&PrintCommands::Print2Click);
    ASSERT_TRUE(s.Printer()->Printing());
    // The grid of an open page is kept, in the printer and in the record.
    layout_ = {3, 3};
    Command(&PrintCommands::PageSetup1Click);
    EXPECT_EQ(prompter_.Texts("message").back(), "Et voi muuttaa tulostaessa");
    EXPECT_EQ(s.Printer()->Rows(), 2);
    EXPECT_EQ(s.Context().Extra1.PrintRows(), 2);
    Command(&PrintCommands::PrinterSetup1Click);
    EXPECT_EQ(prompter_.Texts("message").back(), "Et voi muuttaa tulostaessa");

    Command(&PrintCommands::CancelPrinting1Click);
    EXPECT_FALSE(s.Printer()->Printing());
    // The cancelled page leaves no document behind.
    EXPECT_FALSE(fs::exists(Temp() / "kuvat-1.pdf"));
    // The cancelled page has used up number 1, so this page becomes kuvat-2.pdf.
    Command(&PrintCommands::Print2Click);
    // Sends the page with three of its four cells empty.
    Command(&PrintCommands::Sendcurrentpagetoprinter1Click);
    EXPECT_FALSE(s.Printer()->Printing());
    EXPECT_EQ(ImageCount(Temp() / "kuvat-2.pdf"), 1);
}

// Runs `act` once the modal window is up.
void WhenShown(const std::function<void()>& act) {
    // Call this before opening the window, since opening it blocks. The timer fires once the
    // window's own event loop runs. The function is copied into it, because the caller's object
    // may be gone by then.
    QTimer::singleShot(0, [act] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w) {
            // No window yet: try again on the next turn of the event loop.
            WhenShown(act);
            return;
        }
        act();
    });
}

TEST_F(PrintingTest, PageSetupWindowEditsTheGrid) {
    Tpagesetup window;
    EXPECT_EQ(window.windowTitle(), "Sivun asetukset");
    int rows = 2, columns = 5;
    WhenShown([&window] {
        // The window starts from the numbers handed to EditLayout.
        EXPECT_EQ(window.SpinEdit1()->value(), 2);
        EXPECT_EQ(window.SpinEdit2()->value(), 5);
        window.SpinEdit1()->setValue(9);  // held to 6
        window.SpinEdit2()->setValue(1);
        window.findChild<QPushButton*>("Button1")->click();
    });
    ASSERT_TRUE(window.EditLayout(rows, columns));
    EXPECT_EQ(rows, 6);
    EXPECT_EQ(columns, 1);
    WhenShown([&window] {
        window.SpinEdit1()->setValue(3);
        window.findChild<QPushButton*>("Button2")->click();
    });
    // Cancelling returns false and leaves the caller's rows at 6, although the box said 3.
    EXPECT_FALSE(window.EditLayout(rows, columns));
    EXPECT_EQ(rows, 6);
}

TEST_F(PrintingTest, PrintStatusWindowShowsThePageInProgress) {
    auto& s = Ready();
    s.Printer()->SetRows(2);
    s.Printer()->SetColumns(3);
    Tprintstatus window;
    // The window shows the printer as it was at this call, so it is filled again after the
    // pictures below.
    window.Fill(*s.Printer());
    const auto text = [&window](const char* name) {
        return window.findChild<QLabel*>(name)->text().toStdString();
    };
    EXPECT_EQ(window.windowTitle(), "Tulostuksen tila");
    EXPECT_EQ(text("Orientation"), ": Portrait");
    EXPECT_EQ(text("PerPage"), ": 6");
    // With no page open there is nothing to send or cancel.
    EXPECT_FALSE(window.findChild<QPushButton*>("Button3")->isEnabled());
    EXPECT_FALSE(window.findChild<QPushButton*>("Button2")->isEnabled());

    s.Printer()->PrintBitmap(PatternPicture(64, 48, 1));
    s.Printer()->PrintBitmap(PatternPicture(64, 48, 2));
    window.Fill(*s.Printer());
    EXPECT_EQ(text("Used"), ": 2");
    // The sketch: cells 1 and 2 green, 3 grey.
    const QImage sketch = window.findChild<QLabel*>("Image1")->pixmap().toImage();
    const QRect page = vdl::rec::SketchPage(false);
    EXPECT_EQ(page, QRect(17, 0, 105, 140));
    const auto centre = [&](int n) {
        // Cells count from 1. The middle is sampled to stay clear of the lines between cells.
        return QColor(sketch.pixel(vdl::rec::SketchCell(page, 2, 3, n).center()));
    };
    EXPECT_EQ(centre(1), QColor(Qt::green));
    EXPECT_EQ(centre(2), QColor(Qt::green));
    EXPECT_EQ(centre(3), QColor(Qt::gray));
    auto* send = window.findChild<QPushButton*>("Button3");
    ASSERT_TRUE(send->isEnabled());
    // The half-filled page is sent with its two pictures.
    send->click();
    EXPECT_FALSE(s.Printer()->Printing());
    EXPECT_EQ(ImageCount(Temp() / "kuvat-1.pdf"), 2);
}

TEST_F(PrintingTest, MainWindowFileMenuCarriesThePrintAndAviCommands) {
    StationOptions o;
    o.program_folder = Home();
    o.factory = testkit::IdleFactory();
    o.alarm_sound = &sound_;
    Tsupamain window(std::move(o), prompter_);
    ASSERT_TRUE(window.InitSystem());
    auto* file = window.findChild<QMenu*>("File1");
    ASSERT_NE(file, nullptr);
    std::vector<std::string> names;
    for (QAction* a : file->actions())
        if (!a->isSeparator()) names.push_back(a->objectName().toStdString());
    EXPECT_EQ(names,
              (std::vector<std::string>{"Print2", "PageSetup1", "PrinterSetup1", "PrintStatus1",
                                        "Sendcurrentpagetoprinter1", "CancelPrinting1",
                                        "SelectWebcamFolder1", "ExportCameraDefintions1",
                                        "ImportCameraDefinitions1", "Exit1"}));
    // The AVI of selected recordings sits in "&Tallenteet", enabled once the start-up made the
    // recordings browser to select them in.
    auto* recordings = window.findChild<QMenu*>("Recordings1");
    ASSERT_NE(recordings, nullptr);
    auto* avi = window.findChild<QAction*>("CreateAVIfromselectedMJPEGfiles1");
    ASSERT_NE(avi, nullptr);
    EXPECT_TRUE(recordings->actions().contains(avi));
    EXPECT_TRUE(avi->isEnabled());
    window.findChild<QAction*>("Print2")->trigger();
    EXPECT_EQ(prompter_.Texts("message"), (std::vector<std::string>{"Nothing on display"}));
    bool shown = false;
    // Queued first, because triggering the action does not return until Button1 has closed the
    // window.
    WhenShown([&shown] {
        QWidget* w = QApplication::activeModalWidget();
        shown = w->objectName() == "Tprintstatus";
        w->findChild<QPushButton*>("Button1")->click();
    });
    window.findChild<QAction*>("PrintStatus1")->trigger();
    EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace vdl::ui
