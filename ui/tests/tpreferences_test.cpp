// The preferences, proxy and thumbnail-size dialogs offscreen: filling from the records, the
// restart mark only on the operator's click, a bad field keeping the dialog open on its page,
// the captions page and its preview, the thumbnail button sizes.
#include "ui/preferences/tpreferences.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <QCheckBox>
#include <QLineEdit>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>

#include "testing/scriptedprompter.h"
#include "testing/temphome.h"
#include "ui/preferences/captionpreview.h"
#include "ui/preferences/preferencescommand.h"
#include "ui/preferences/tproxysetup.h"
#include "ui/preferences/tselthumbsize.h"

namespace {

namespace fs = std::filesystem;
using vdl::testing::ScriptedPrompter;
using vdl::ui::PreferencesSession;
using vdl::ui::TPreferences;

// Each test gets a fresh context, prompter and dialog from this fixture. The dialog is built with
// a reference to the prompter, so the prompter has to be declared before it.
class TPreferencesTest : public vdl::testing::TempHome {
  protected:
    void SetUp() override {
        TempHome::SetUp();
        fs::create_directories(Home());
    }
    // Looks a widget up by type and object name through all levels of the dialog. The check is an
    // EXPECT because ASSERT macros need a function returning void; the streamed name shows which
    // lookup failed.
    template <class W>
    W* Find(const char* name) {
        auto* w = dialog.findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    vdl::engine::tmaincontext context;
    ScriptedPrompter prompter;
    TPreferences dialog{prompter};
};

TEST_F(TPreferencesTest, FillsFromTheRecordsAndStoresOnlyAfterAClick) {
    context.Extra1.SetSmtpServer("Weather.example");
    context.Config.bytes[315] = 30;  // outside 40..90
    PreferencesSession session(context, prompter, Home());
    dialog.Fill(session, vdl::ui::kGeneralPage);
    EXPECT_EQ(Find<QLineEdit>("Edit1")->text(), "");
    EXPECT_EQ(Find<QSlider>("MMSlider1")->value(), 46);
    EXPECT_EQ(dialog.Pages().currentIndex(), 0);

    // Nothing changed: no restart message.
    dialog.OKBtnClick();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(prompter.Texts("message").empty());

    PreferencesSession again(context, prompter, Home());
    dialog.Fill(again, vdl::ui::kGeneralPage);
    // click() emits clicked as the operator's mouse would; setChecked() would change the box
    // without that signal.
    Find<QCheckBox>("CheckBox1")->click();
    Find<QSlider>("MMSlider1")->setValue(0);
    dialog.OKBtnClick();
    // Two settings changed, yet the whole vector must match: one restart message for the OK, not
    // one for each change.
    EXPECT_EQ(prompter.Texts("message"),
              std::vector<std::string>{vdl::ui::kRestartForChanges});
    EXPECT_FALSE(context.DiskManSettings.TrayIcon());  // a fresh record has the icon on
    // The slider position is not the stored number: position 0 is stored as 90.
    EXPECT_EQ(context.Config.StoredCpuTarget(), 90);
}

TEST_F(TPreferencesTest, BadFieldKeepsTheDialogOpenOnItsPage) {
    PreferencesSession session(context, prompter, Home());
    dialog.Fill(session, vdl::ui::kGeneralPage);
    // Sets a known starting result, so the check after OK shows that the dialog was not accepted.
    dialog.setResult(QDialog::Rejected);
    Find<QCheckBox>("allowrac")->setChecked(true);
    // The seventeen characters a to q make a name that OK refuses.
    Find<QLineEdit>("racsn")->setText(QStringLiteral("abcdefghijklmnopq"));
    const auto rac = context.RemoteSettings;
    dialog.OKBtnClick();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(prompter.Texts("message"), std::vector<std::string>{vdl::ui::kSystemNameNeeded});
    // The dialog was filled on the general page, so OK itself must have switched to the page of
    // the bad field. The page is found by its caption, not by its index.
    EXPECT_EQ(dialog.Pages().tabText(dialog.Pages().currentIndex()), "Etäyhteys");
    // The tick in allowrac was valid by itself, but one bad field keeps the whole remote record as
    // it was.
    EXPECT_EQ(context.RemoteSettings, rac);
}

TEST_F(TPreferencesTest, CaptionsPageInsertsTagsAndPreviews) {
    PreferencesSession session(context, prompter, Home());
    dialog.Fill(session, vdl::ui::kCaptionsPage);
    EXPECT_EQ(dialog.Pages().currentIndex(), vdl::ui::kCaptionsPage);
    auto* name_button = Find<QToolButton>("SpeedButton5");
    EXPECT_FALSE(name_button->isEnabled());  // "Ei tekstiä" is selected
    // Writing the Qt property changes the state without a click, so the tag buttons must follow
    // the state and not the clicked signal.
    dialog.findChild<QWidget*>(QStringLiteral("RadioButton2"))->setProperty("checked", true);
    EXPECT_TRUE(name_button->isEnabled());
    name_button->click();
    Find<QToolButton>("SpeedButton1")->click();
    // Each button inserts its tag with a blank after it, hence the blank at the end of the text.
    EXPECT_EQ(Find<QLineEdit>("Edit3")->text(), "<CAMNAME> <SHORTDATE> ");

    // A yellow background behind the text, silver around it.
    prompter.ChooseColourNext(0x00FFFF);
    dialog.findChild<QWidget*>(QStringLiteral("RadioButton6"))->setProperty("checked", true);
    // The answer has to be queued before the click that asks for it. Colours here keep red in the
    // lowest byte, so 0x00FFFF is full red and green: yellow.
    QMetaObject::invokeMethod(dialog.findChild<QObject*>(QStringLiteral("BitBtn1")), "click");
    prompter.ChooseFontNext(vdl::ui::FontChoice{std::string(40, 'F'), 14, 1, 0x0000FF});
    QMetaObject::invokeMethod(dialog.findChild<QObject*>(QStringLiteral("Button3")), "click");
    dialog.BitBtn2Click();
    const QImage& strip = dialog.Preview();
    EXPECT_EQ(strip.pixelColor(2, 2), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(strip.pixelColor(12, 12), QColor(Qt::yellow));
    EXPECT_EQ(session.captions.FontName(), std::string(32, 'F'));  // cut to the record's room

    dialog.OKBtnClick();
    // Until OK the choices were only seen in session.captions; this reads them back from the
    // context.
    const auto shown = context.CaptionSettings.Get();
    EXPECT_TRUE(shown->CaptionOn());
    EXPECT_EQ(shown->Template(), "<CAMNAME> <SHORTDATE> ");
    EXPECT_EQ(shown->BackgroundColor(), 0x00FFFF);
    EXPECT_EQ(shown->FontColor(), 0x0000FF);
    EXPECT_FALSE(shown->Transparent());
}

TEST(CaptionPreview, UnpairedTagShowsTheRawTemplate) {
    const auto ok = vdl::ui::CaptionPreviewText("<CAMNAME>@x", 0);
    EXPECT_EQ(ok.text, "Cam001@x");
    EXPECT_FALSE(ok.unpaired);
    // The "<" has no closing ">", so the template comes back unchanged and flagged.
    const auto bad = vdl::ui::CaptionPreviewText("a <CAMNAME", 0);
    EXPECT_TRUE(bad.unpaired);
    EXPECT_EQ(bad.text, "a <CAMNAME");
    // Red 0x12 goes to the lowest byte and blue 0x56 to the highest. The next line checks the way
    // back with the same numbers.
    EXPECT_EQ(vdl::ui::BgrOfColour(QColor(0x12, 0x34, 0x56)), 0x563412u);
    EXPECT_EQ(vdl::ui::ColourOfBgr(0x563412u), QColor(0x12, 0x34, 0x56));
}

TEST(Tselthumbsize, ButtonsReturnTheirOwnSize) {
    vdl::ui::Tselthumbsize dialog;
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::red);
    dialog.Fill(picture);
    // The same dialog is clicked again and again, so each click must replace the size chosen
    // before it.
    for (const auto& b : vdl::ui::kThumbSizeButtons) {
        QToolButton* button = dialog.Button(b.name);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->text().isEmpty());
        button->click();
        EXPECT_EQ(dialog.Chosen(), std::make_pair(b.width, b.height)) << b.name;
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    // The loop compares the buttons with their own table; this pins one entry to fixed numbers, so
    // a changed table is noticed too.
    dialog.Button("b3")->click();
    EXPECT_EQ(dialog.Chosen(), std::make_pair(172, 146));
}

TEST(Tproxysetup, PortThatIsNoNumberKeepsTheDialogOpen) {
    ScriptedPrompter prompter;
    vdl::ui::Tproxysetup dialog(prompter);
    // The blank inside "80 80" makes the port no number, although the rest are digits.
    dialog.Fill({true, "127.0.0.9", "80 80", "u", "p"});
    dialog.setResult(QDialog::Rejected);
    EXPECT_FALSE(dialog.OkClick());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(prompter.Texts("message"), std::vector<std::string>{"Portin pitää olla numero"});
    dialog.findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(QStringLiteral("3128"));
    // The corrected port is accepted in the same dialog without a new Fill, so the refusal left it
    // usable.
    EXPECT_TRUE(dialog.OkClick());
    EXPECT_EQ(dialog.Values().port, "3128");
    EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("Edit4"))->echoMode(), QLineEdit::Normal);
}

}  // namespace
