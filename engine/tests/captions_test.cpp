/*
 * Checks how a caption template turns into text and how that text lands on a picture. The text
 * half calls the expansion functions with fixed times, names and addresses and compares whole
 * strings, including the message thrown for an unpaired tag. The drawing half paints on a copy of
 * one black picture and compares it with the untouched original, so positions come from the box of
 * changed pixels. Settings are changed step by step within a test, so a draw also sees what
 * earlier steps left set.
 */
#include "engine/helpers/captions.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QRect>

#include <cmath>
#include <string>

#include "engine/settings/helpermessages.h"
#include "platform/datetime.h"
#include "platform/error.h"
#include "platform/finnish.h"

namespace {

using namespace vdl::engine;
using vdl::platform::EncodeDateTime;
using vdl::platform::LocalDateTime;

TEST(Captions, TagValues) {
    // One-digit month, day, hour, minute and second show which forms pad with zeros: SPECDATE
    // gives 0305, SHORTDATE gives 5.3.
    const LocalDateTime when{2026, 3, 5, 9, 7, 3};
    const CaptionData at{"Piha", "10.0.0.5", EncodeDateTime(when)};
    // A time of 0 counts as no time, so the date and time tags give their placeholders.
    const CaptionData none{"Piha", "10.0.0.5", 0};
    struct Case {
        const char* tag;
        const CaptionData& data;
        std::string want;
    };
    // Tags are written in mixed case on purpose, since matching ignores case.
    const Case cases[] = {
        {"SPECDATE", at, "20260305090703"},
        {"specdate", none, "YYYYMMDDHHmmss"},
        {"SHORTDATE", at, "5.3.2026"},
        {"shortdate", none, "--/--"},
        {"LongDate", at, vdl::platform::FormatLongDate(when)},
        {"LONGDATE", none, "------"},
        {"SHORTTIME", at, "09:07"},
        {"SHORTTIME", none, "--:--"},
        {"LONGTIME", at, "09:07:03"},
        {"longtime", none, "--:--:--"},
        {"CamName", at, "Piha"},
        {"CAMADDRESS", at, "10.0.0.5"},
        {"Foo", at, "Foo"},  // unknown: the tag as written
        {"", at, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(CaptionTagValue(c.tag, c.data), c.want) << c.tag;

    // A time no calendar holds (a damaged stamp) shows like no time at all.
    const CaptionData bad{"", "", std::nan("")};
    // NaN is not a number at all, while 1e300 below is finite but far outside any calendar, so a
    // check for finiteness alone would not pass both.
    EXPECT_EQ(CaptionTagValue("LONGTIME", bad), "--:--:--");
    EXPECT_EQ(CaptionTagValue("SPECDATE", CaptionData{"", "", 1e300}), "YYYYMMDDHHmmss");
}

TEST(Captions, ExpandTemplates) {
    struct Case {
        std::string tmpl, want;
    };
    const Case cases[] = {
        {"<CAMNAME> <shortdate>", "Kamera 1 --/--"},
        {"<FOO>", "FOO"},
        {"plain text", "plain text"},
        {"", ""},
        {"<>", ""},
        {"a > b", "a > b"},
        {"<<CAMNAME>", "<CAMNAME"},  // the tag runs from the first "<" to the first ">"
        {"[<camaddress>]", "[cam.local]"},
        {"äö <CAMNAME>", "äö Kamera 1"},
    };
    // The time is 0 in all cases, which is why shortdate expands to its placeholder.
    for (const auto& c : cases) {
        EXPECT_EQ(expandcaption(c.tmpl, "Kamera 1", "cam.local", 0), c.want) << c.tmpl;
    }
}

TEST(Captions, UnpairedTagRaisesTheCaptionMessage) {
    // In the last template the first pair is complete, so the error has to come from the text
    // after it.
    for (const char* tmpl : {"<CAMNAME", "ok <", "<a> <b"}) {
        try {
            expandcaption(tmpl, "x", "y", 0);
            // Without this a call that returns normally would pass, as the checks sit in the catch
            // block.
            ADD_FAILURE() << "no error for " << tmpl;
        } catch (const vdl::platform::VdlError& e) {
            // The literal pins the wording, and the constant below must stay equal to it.
            EXPECT_EQ(std::string(e.what()), "Symbolilla \"<\" ei paria kuvatekstissä");
            EXPECT_EQ(std::string(e.what()), kUnpairedTagMessage);
        }
    }
}

TEST(Captions, ResultIsCutTo255Characters) {
    // Whole characters: 300 "ä" (two bytes each) give 255 of them, never half of one.
    std::string many;
    // These are 600 bytes. A cut at 255 bytes would leave 127 characters and half of the next.
    for (int i = 0; i < 300; ++i) many += "ä";
    std::string want;
    for (int i = 0; i < 255; ++i) want += "ä";
    EXPECT_EQ(expandcaption(many, "", "", 0), want);
    // A long camera name expanded past the room is cut as well.
    EXPECT_EQ(expandcaption("ab<CAMNAME>", std::string(400, 'n'), "", 0),
              "ab" + std::string(253, 'n'));
}

// Where drawcaption painted: the bounding box of the pixels that changed.
QRect ChangedBox(const QImage& before, const QImage& after) {
    // Starts null, and uniting with a null box gives the other box, so identical pictures return a
    // null box. The tests read that as nothing drawn.
    QRect box;
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
            if (before.pixel(x, y) != after.pixel(x, y)) box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

class DrawCaption : public ::testing::Test {
  protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running.
        if (QFontDatabase::families().isEmpty()) GTEST_SKIP() << "no font renders on this platform";
        settings_.SetCaptionOn(true);
        settings_.SetFontName("DejaVu Sans");
        settings_.SetFontSize(12);
        settings_.SetFontColor(0x0000FF);        // pure red as 0x00BBGGRR
        settings_.SetBackgroundColor(0xFF0000);  // pure blue
        blank_ = QImage(320, 240, QImage::Format_BGR888);
        // Text or background in black would not show up as a change.
        blank_.fill(Qt::black);
    }
    // Draws on a deep copy, so blank_ stays the reference for later draws in the same test.
    QRect Draw(const std::string& text, QImage* out = nullptr) {
        QImage img = blank_.copy();
        drawcaption(img, text, settings_);
        if (out) *out = img;
        return ChangedBox(blank_, img);
    }
    static bool HasColor(const QImage& img, QRgb rgb) {
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x) {
                // Alpha is masked off and the match is exact, so blended glyph edges do not count:
                // some pixel must carry the full colour.
                if ((img.pixel(x, y) & 0xFFFFFF) == (rgb & 0xFFFFFF)) return true;
            }
        }
        return false;
    }
    tcaptionsettingsrec settings_;
    QImage blank_;
};

TEST_F(DrawCaption, NothingWhenOffOrEmpty) {
    EXPECT_TRUE(Draw("").isNull());
    settings_.SetCaptionOn(false);
    EXPECT_TRUE(Draw("Piha").isNull());
    QImage null_image;
    drawcaption(null_image, "Piha", settings_);  // must not crash
}

TEST_F(DrawCaption, PlacesTheTextAsSettingsSay) {
    // With a solid background the changed box covers the whole painted area, not only the glyphs.
    settings_.SetTransparent(false);
    const int w = blank_.width(), h = blank_.height();

    settings_.SetPlacement(tcaptionsettingsrec::kLeft);
    settings_.SetBottom(false);
    QRect box = Draw("Piha");
    ASSERT_FALSE(box.isNull());
    EXPECT_GT(box.left(), 0);  // one "X" in from the edge
    EXPECT_LT(box.left(), 20);
    EXPECT_GT(box.top(), 0);  // one line down from the top
    EXPECT_LT(box.bottom(), h / 3);

    settings_.SetBottom(true);
    box = Draw("Piha");
    EXPECT_GT(box.top(), h / 2);
    EXPECT_LT(box.bottom(), h - 1);  // a line's height is left free below

    settings_.SetPlacement(tcaptionsettingsrec::kRight);
    box = Draw("Piha");
    EXPECT_GT(box.left(), w / 2);
    EXPECT_LT(box.right(), w - 1);
    EXPECT_GT(box.right(), w - 40);

    settings_.SetPlacement(tcaptionsettingsrec::kCentre);
    box = Draw("Piha");
    // QRect::right() is the last column inside the box, hence w - 1. An odd remainder allows a
    // difference of one: a box 101 wide in 320 has margins of 109 and 110.
    EXPECT_LE(std::abs(box.left() - (w - 1 - box.right())), 1);

    // Wider than the picture: the start is clamped to the left edge.
    box = Draw(std::string(80, 'W'));
    EXPECT_EQ(box.left(), 0);
}

TEST_F(DrawCaption, ColoursAndBackground) {
    QImage out;
    settings_.SetTransparent(false);
    Draw("Piha", &out);
    EXPECT_TRUE(HasColor(out, qRgb(0, 0, 255))) << "solid background in its colour";
    EXPECT_TRUE(HasColor(out, qRgb(255, 0, 0))) << "text in the font colour";

    settings_.SetTransparent(true);
    settings_.SetFontSize(20);
    const QRect box = Draw("Piha", &out);
    EXPECT_FALSE(HasColor(out, qRgb(0, 0, 255))) << "transparent: no background";
    EXPECT_TRUE(HasColor(out, qRgb(255, 0, 0)));
    // Only glyphs are drawn: the three leading spaces stay untouched.
    settings_.SetTransparent(false);
    // Drawn at the same size 20 as the transparent box, so the left edges differ by the leading
    // spaces, which only the solid background paints.
    const QRect solid = Draw("Piha");
    EXPECT_GT(box.left(), solid.left() + 5);
}

TEST_F(DrawCaption, StyleAndSizeChangeTheText) {
    settings_.SetTransparent(true);
    const QRect plain = Draw("Piha");
    settings_.SetFontSize(24);
    const QRect big = Draw("Piha");
    EXPECT_GT(big.height(), plain.height());
    EXPECT_GT(big.width(), plain.width());
    // Back to the size of the plain draw, so that only the underline can move the bottom edge.
    // "Piha" has no descenders to hide it.
    settings_.SetFontSize(12);
    settings_.SetFontStyle(tcaptionsettingsrec::kUnderline);
    const QRect underlined = Draw("Piha");
    EXPECT_GT(underlined.bottom(), plain.bottom());
    // A zeroed size falls back to the default size instead of drawing nothing.
    settings_.SetFontStyle(0);
    settings_.SetFontSize(0);
    EXPECT_FALSE(Draw("Piha").isNull());
}

TEST_F(DrawCaption, DrawsOnEightBitBitmaps) {
    QImage grey(200, 100, QImage::Format_Grayscale8);
    grey.fill(0);
    const QImage before = grey.copy();
    // White differs clearly from the black fill once reduced to grey.
    settings_.SetFontColor(0xFFFFFF);
    drawcaption(grey, "Piha", settings_);
    EXPECT_FALSE(ChangedBox(before, grey).isNull());
}

}  // namespace
