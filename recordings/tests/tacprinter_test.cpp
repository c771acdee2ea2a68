/*
 * Drives tacprinter against a PrintBackend that logs calls instead of printing, so page layout and
 * the order of document calls can be checked without a printer. Pictures go into a grid of rows by
 * columns: the first begins a document, later ones take the next cells, and the one that takes the
 * last cell ends it. The grid has to be set while no document is open. Cell rectangles are worked
 * out from the page size, and each picture is then fitted into its cell in its own proportions.
 */
#include "recordings/printing/tacprinter.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/error.h"
#include "platform/jpeg.h"
#include "recordings/tests/exportfixtures.h"

namespace vdl::rec {
namespace {

// Records what the printer object asks of the printer.
class RecordingBackend : public PrintBackend {
  public:
    explicit RecordingBackend(QSize page = {1000, 1400}) : page_(page) {}
    void BeginDocument() override { events.push_back("begin"); }
    void EndDocument() override { events.push_back("end"); }
    void AbortDocument() override { events.push_back("abort"); }
    QSize PageSize() const override { return page_; }
    bool Landscape() const override { return false; }
    void StretchDraw(const QRect& target, const QImage& bitmap) override {
        events.push_back("draw");
        targets.push_back(target);
        // A colour table exists only for indexed formats; for the others colorCount is 0.
        formats.push_back(bitmap.format());
        colours.push_back(bitmap.colorCount());
    }
    // Holds document calls and draws in one sequence. The three lists below get one entry per
    // draw, so the same index in them means the same picture.
    std::vector<std::string> events;
    std::vector<QRect> targets;
    std::vector<QImage::Format> formats;
    std::vector<int> colours;

  private:
    QSize page_;
};

QImage Picture() {
    return testkit::PatternPicture(64, 48, 1);
}

TEST(tacprinter, FullPageIsSentAndNextPictureBeginsAnotherDocument) {
    RecordingBackend b;
    tacprinter p(b);
    p.SetRows(2);
    p.SetColumns(3);
    // Two rows of three make six cells, so five pictures leave the document open and the sixth
    // closes it.
    for (int i = 0; i < 5; ++i) p.PrintBitmap(Picture());
    EXPECT_TRUE(p.Printing());
    EXPECT_EQ(p.CellsUsed(), 5);
    p.PrintBitmap(Picture());
    EXPECT_FALSE(p.Printing());
    EXPECT_EQ(p.CellsUsed(), 0);
    p.PrintBitmap(Picture());
    const std::vector<std::string> want = {"begin", "draw", "draw", "draw",  "draw",
                                           "draw",  "draw", "end",  "begin", "draw"};
    EXPECT_EQ(b.events, want);
    EXPECT_EQ(p.CellsUsed(), 1);
    // The seventh picture sits in the first cell of its page.
    EXPECT_EQ(b.targets.back().top(), b.targets.front().top());

    // 1 x 1: every picture is a document of its own.
    RecordingBackend single;
    tacprinter one(single);
    one.PrintBitmap(Picture());
    one.PrintBitmap(Picture());
    EXPECT_EQ(single.events,
              (std::vector<std::string>{"begin", "draw", "end", "begin", "draw", "end"}));
}

TEST(tacprinter, SendCancelAndGridChanges) {
    RecordingBackend b;
    tacprinter p(b);
    p.SetRows(2);
    // One picture in a grid of two cells keeps the document open, which is what makes the grid
    // changes below fail.
    p.PrintBitmap(Picture());
    try {
        p.SetColumns(3);
        ADD_FAILURE() << "changed the grid of an open page";
    } catch (const vdl::platform::VdlError& e) {
        EXPECT_STREQ(e.what(), kPrintBusy);
    }
    EXPECT_THROW(p.SetRows(1), vdl::platform::VdlError);
    p.AbortJob();
    p.AbortJob();  // nothing open: nothing to do
    p.PrintBitmap(Picture());
    // A page that is only partly filled, here one cell of two, is still sent.
    p.EndJob();
    p.EndJob();
    EXPECT_EQ(b.events,
              (std::vector<std::string>{"begin", "draw", "abort", "begin", "draw", "end"}));
    p.SetColumns(3);  // idle again

    RecordingBackend none;
    tacprinter zero(none);
    // The setter takes zero rows without complaint; the refusal comes with the first picture,
    // before a document is begun.
    zero.SetRows(0);
    try {
        zero.PrintBitmap(Picture());
        ADD_FAILURE() << "printed on a grid of no cells";
    } catch (const vdl::platform::VdlError& e) {
        EXPECT_STREQ(e.what(), kPrintNoCells);
    }
    // Nothing on display: nothing begins.
    tacprinter empty(none);
    EXPECT_THROW(empty.PrintBitmap(QImage()), vdl::platform::VdlError);
    // Both printers share this backend, so the empty log covers both refusals.
    EXPECT_TRUE(none.events.empty());
    EXPECT_FALSE(empty.Printing());
}

TEST(tacprinter, RoundsHalvesToEven) {
    // These halves are exact in binary and so are true ties. Rounding away from zero would give 1
    // for 0.5 and 3 for 2.5.
    const std::pair<double, long> cases[] = {{0.5, 0},  {1.5, 2},  {2.5, 2},  {3.5, 4},
                                             {2.49, 2}, {2.51, 3}, {-0.5, 0}, {-1.5, -2}};
    for (auto [v, want] : cases) EXPECT_EQ(RoundHalfEven(v), want) << v;
}

TEST(tacprinter, CellsKeepOneHundredthMarginsAtEdgesAndBetween) {
    // A4 portrait at 600 dpi, 2 x 2.
    RecordingBackend a4({4960, 7016});
    tacprinter p(a4);
    p.SetRows(2);
    p.SetColumns(2);
    // mx = 50 (49.6), cw = 2405; my = 70 (70.16), ch = 3403.
    EXPECT_EQ(p.CellRect(1), QRect(50, 70, 2405, 3403));
    // Cells are numbered from 1 along the row first. The second column starts after two margins
    // and a cell, 2 * 50 + 2405 = 2505, and the second row likewise at 2 * 70 + 3403 = 3543.
    EXPECT_EQ(p.CellRect(2), QRect(2505, 70, 2405, 3403));
    EXPECT_EQ(p.CellRect(3), QRect(50, 3543, 2405, 3403));
    EXPECT_EQ(p.CellRect(4), QRect(2505, 3543, 2405, 3403));
    // Uses left plus width because QRect::right() is one less than that sum.
    EXPECT_EQ(p.CellRect(2).left() - (p.CellRect(1).left() + p.CellRect(1).width()), 50);
    EXPECT_EQ(a4.PageSize().width() - (p.CellRect(2).left() + p.CellRect(2).width()), 50);

    // Halves go to even: a margin of 2.5 is 2, a cell of (250 - 8) / 3 = 80.67 is 81.
    RecordingBackend small({250, 350});
    tacprinter q(small);
    q.SetColumns(3);
    // mx = 2, cw = 81; my = 4 (3.5 -> 4), ch = 342.
    EXPECT_EQ(q.CellRect(3), QRect(3 * 2 + 2 * 81, 4, 81, 342));
}

TEST(tacprinter, PicturesAreCentredKeepingTheirShape) {
    const QRect cell(10, 20, 100, 100);
    const struct {
        QSize bitmap;
        QRect want;
    } cases[] = {
        // Spare height 67: 33 above, 33 below, the odd pixel stays with the picture.
        {{300, 100}, QRect(10, 53, 100, 34)},
        {{100, 300}, QRect(43, 20, 34, 100)},
        {{50, 50}, cell},
        // No area: nothing is drawn (and nothing divides by zero).
        {{50, 0}, QRect()},
        {{0, 50}, QRect()},
    };
    // Pictures are scaled up as well as down until one side meets the cell, so 50 x 50 fills 100 x
    // 100. At 300 x 100 the width decides: the height becomes 33.3, which leaves 66.7 to spare,
    // rounded to 67.
    for (const auto& c : cases) EXPECT_EQ(tacprinter::FitInCell(cell, c.bitmap), c.want);
    EXPECT_EQ(tacprinter::FitInCell(QRect(0, 0, 100, 0), {50, 50}), QRect());

    // A page too small for its grid has cells of no height: the picture takes a cell but
    // nothing is drawn.
    RecordingBackend tiny({300, 3});
    tacprinter p(tiny);
    // The margin is 0.03, rounded to 0, and the cell height 3 / 6 = 0.5, which goes to the even 0.
    p.SetRows(6);
    p.PrintBitmap(Picture());
    EXPECT_EQ(tiny.events, (std::vector<std::string>{"begin"}));
    EXPECT_EQ(p.CellsUsed(), 1);
}

TEST(tacprinter, PaletteDisplayPrintsAnEightBitQuantisedPicture) {
    const auto jpeg = vdl::platform::EncodeJpeg(testkit::PatternPicture(120, 90, 3), 90);
    RecordingBackend b;
    tacprinter p(b);
    // With two columns the second picture fills the page, so both depths are printed in one
    // document.
    p.SetColumns(2);
    p.PrintJPEG(jpeg, 8);
    p.PrintJPEG(jpeg, 24);
    ASSERT_EQ(b.formats.size(), 2u);
    EXPECT_EQ(b.formats[0], QImage::Format_Indexed8);
    // More than 16 colours rules out a small fixed palette; 256 is the most an eight-bit index can
    // reach.
    EXPECT_GT(b.colours[0], 16);
    EXPECT_LE(b.colours[0], 256);
    EXPECT_EQ(b.formats[1], QImage::Format_BGR888);
    // Four bytes cannot hold a picture, so decoding fails and the error must reach the caller.
    const std::vector<std::uint8_t> junk = {0xFF, 0xD8, 0xFF, 0x00};
    EXPECT_THROW(p.PrintJPEG(junk, 24), vdl::platform::VdlError);
}

}  // namespace
}  // namespace vdl::rec
