// The three schedule editors on the offscreen platform with the scripted prompter: a selected
// rectangle filled by a button, save (golden bytes), load, delete and their messages.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "alarms/schedules/tschedulerec.h"
#include "platform/files.h"
#include "testing/golden.h"
#include "testing/scriptedprompter.h"
#include "testing/temphome.h"
#include "ui/schedules/talarm_schedule.h"
#include "ui/schedules/tpatrol_schedule_edit.h"
#include "ui/schedules/tschedule_edit.h"

namespace {

namespace fs = std::filesystem;
using vdl::alarms::tschedulerec;
using vdl::testing::BytesEqual;
using vdl::testing::ImageOf;
using vdl::testing::TextPatch;

// Gives each test a fresh home folder and one prompter shared by the editors it builds, so message
// lists build up over a whole test.
class ScheduleEditorsTest : public vdl::testing::TempHome {
  protected:
    // The folder is made after the base set-up, since the saves below write files directly into
    // it.
    void SetUp() override {
        TempHome::SetUp();
        fs::create_directories(Home());
    }
    // Rows and columns are inclusive at both ends. The old selection is cleared first because
    // setRangeSelected adds to it, and the next fill button would then also change the earlier
    // rectangle.
    static void Select(QTableWidget* grid, int top, int left, int bottom, int right) {
        grid->clearSelection();
        grid->setRangeSelected(QTableWidgetSelectionRange(top, left, bottom, right), true);
    }
    // Buttons are found by object name. click() does nothing on a disabled button, and a failed
    // ASSERT leaves this helper but not the calling test.
    static void Click(QWidget* form, const char* name) {
        auto* b = form->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr) << name;
        b->click();
    }
    // 336 cells are 7 days of 48 half-hours, one character each, with a space for an empty one. An
    // offset is the day counted from 0 times 48, plus the half-hour counted from 0.
    static std::vector<std::uint8_t> Cells(std::initializer_list<std::pair<int, char>> set) {
        std::vector<std::uint8_t> cells(336, ' ');
        for (const auto& [offset, c] : set) cells[static_cast<std::size_t>(offset)] = c;
        return cells;
    }
    vdl::testing::ScriptedPrompter prompter_;
};

TEST_F(ScheduleEditorsTest, CameraEditorFillsARectangleAndSavesTheRecord) {
    vdl::ui::Tschedule_edit form(Home(), prompter_);
    QTableWidget* grid = form.StringGrid1();
    // One heading row and seven days; one column of day names and 48 half-hours. Column c holds
    // half-hour c - 1, so column 27 is half-hour 26, which is 13:00.
    ASSERT_EQ(grid->rowCount(), 8);
    ASSERT_EQ(grid->columnCount(), 49);
    EXPECT_EQ(grid->item(0, 0)->text(), "Aika t >");
    EXPECT_EQ(grid->item(0, 27)->text(), "13");
    EXPECT_EQ(grid->item(7, 0)->text(), "Sunnuntai");

    // Wednesday and Thursday 13:00 to 14:00: motion; then one cell of it back to recording.
    Select(grid, 3, 27, 4, 28);
    Click(&form, "Button2");
    // Row 4, column 28 is Thursday 13:30, the last corner of the rectangle just filled.
    Select(grid, 4, 28, 4, 28);
    Click(&form, "Button3");
    EXPECT_EQ(grid->item(3, 27)->text(), "M");
    EXPECT_EQ(grid->item(4, 28)->text(), "R");

    // Without a title nothing is written and no save dialog opens.
    Click(&form, "Button5");
    // The title is checked before the file dialog, so no path needs to be queued for this click.
    EXPECT_EQ(prompter_.Texts("message"), std::vector<std::string>{"Anna aikataulun nimi"});
    EXPECT_EQ(prompter_.Count("save"), 0);

    form.findChild<QLineEdit*>("Edit1")->setText("Arki");
    const fs::path file = Home() / "arki.sch";
    prompter_.ChoosePathNext(file.string());
    Click(&form, "Button5");
    EXPECT_EQ(prompter_.LastFileChoice().default_name, "schedule.sch");
    EXPECT_EQ(prompter_.LastFileChoice().folder, Home().string());
    const auto bytes = vdl::platform::ReadWholeFile(file);
    ASSERT_TRUE(bytes);
    // The file is 592 bytes: the title from byte 0 and the 336 cells from byte 256. Wednesday is
    // day 2 from 0, so it starts at 2 * 48 = 96 and 13:00 is 96 + 26 = 122; Thursday starts at
    // 144, and its recording cell at 144 + 27 = 171 is byte 427 of the file.
    EXPECT_TRUE(BytesEqual(
        *bytes, ImageOf(592, {TextPatch(0, "Arki"),
                              {256, Cells({{96 + 26, 'M'}, {96 + 27, 'M'}, {144 + 26, 'M'},
                                           {144 + 27, 'R'}})}})));
    // Saving gives the editor a file it can delete, so the button that starts out disabled is
    // enabled now.
    EXPECT_TRUE(form.findChild<QPushButton*>("Button6")->isEnabled());
}

TEST_F(ScheduleEditorsTest, LoadShowsTheFileAndDeleteAsksFirst) {
    tschedulerec rec = tschedulerec::Blank();
    rec.SetTitle("Yö");
    // The record counts days from 1 and half-hours from 0: slot 47 is Sunday 23:30, which the grid
    // shows in column 48.
    rec.SetCell(7, 47, 'O');
    const fs::path file = Home() / "yo.sch";
    vdl::alarms::WriteScheduleFile(file, rec);

    vdl::ui::Tschedule_edit form(Home(), prompter_);
    EXPECT_FALSE(form.findChild<QPushButton*>("Button6")->isEnabled());
    // Called on the logic object because the button is disabled and would swallow a click.
    form.Logic().Button6Click();  // nothing loaded or saved yet
    EXPECT_EQ(prompter_.Texts("message"),
              std::vector<std::string>{"Lataa tiedosto poistaaksesi sen"});

    prompter_.ChoosePathNext(file.string());
    Click(&form, "Button4");
    EXPECT_EQ(form.findChild<QLineEdit*>("Edit1")->text(), "Yö");
    EXPECT_EQ(form.StringGrid1()->item(7, 48)->text(), "O");
    EXPECT_EQ(prompter_.LastFileChoice().default_name, "*.sch");

    prompter_.AnswerNext(vdl::ui::Answer::No);
    Click(&form, "Button6");
    EXPECT_TRUE(fs::exists(file));
    prompter_.AnswerNext(vdl::ui::Answer::Yes);
    Click(&form, "Button6");
    EXPECT_FALSE(fs::exists(file));
    // The question quotes the schedule's title, not the name of its file.
    EXPECT_EQ(prompter_.Texts("ask").back(), "Oletko varma että haluat poistaa \"Yö\"");
    // The button stays enabled after the delete, so a second delete asks again and then fails on
    // the file that is gone.
    prompter_.AnswerNext(vdl::ui::Answer::Yes);  // gone already: the manual-delete message
    Click(&form, "Button6");
    EXPECT_EQ(prompter_.Texts("message").back(), "Ongelma tiedostoa poistettaessa; poista käsin");

    // Showing again clears the cells, keeps the title; a save proposes the last loaded name.
    form.FormShow();
    EXPECT_EQ(form.StringGrid1()->item(7, 48)->text(), " ");
    prompter_.ChoosePathNext(std::nullopt);  // cancelled: nothing written
    Click(&form, "Button5");
    // The name is remembered past both the delete and the cleared cells.
    EXPECT_EQ(prompter_.LastFileChoice().default_name, "yo.sch");
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(ScheduleEditorsTest, PatrolEditorWritesPresetNumbers) {
    vdl::ui::Tpatrol_schedule_edit form(Home(), prompter_);
    Select(form.StringGrid1(), 1, 1, 1, 2);
    Click(&form, "SpeedButton3");
    Select(form.StringGrid1(), 2, 1, 2, 1);
    Click(&form, "Button7");
    form.findChild<QLineEdit*>("Edit1")->setText("Kierros");
    prompter_.ChoosePathNext((Home() / "k.psc").string());
    Click(&form, "Button5");
    EXPECT_EQ(prompter_.LastFileChoice().default_name, "schedule.psc");
    const auto rec = vdl::alarms::ReadScheduleFile(Home() / "k.psc");
    ASSERT_TRUE(rec);
    // Grid columns 1 and 2 are half-hours 0 and 1 of the record. Half-hour 2 must stay blank,
    // which shows that the fill stops at the edge of the selection.
    EXPECT_EQ(rec->Cell(1, 0), '3');
    EXPECT_EQ(rec->Cell(1, 1), '3');
    EXPECT_EQ(rec->Cell(1, 2), ' ');
    EXPECT_EQ(rec->Cell(2, 0), 'P');
}

TEST_F(ScheduleEditorsTest, AlarmEditorReadsAndWritesItsFixedFile) {
    vdl::ui::Talarm_schedule form(Home(), prompter_);
    form.LoadForEdit();  // no file yet: every cell " "
    EXPECT_EQ(form.StringGrid1()->item(1, 1)->text(), " ");
    // Seven rows by 48 columns select all 336 cells.
    Select(form.StringGrid1(), 1, 1, 7, 48);
    Click(&form, "Button2");
    // This editor saves under a fixed name in the folder it was given, so no path is queued.
    ASSERT_TRUE(form.Logic().Save());
    const auto bytes = vdl::platform::ReadWholeFile(Home() / "ALARMS.ASD");
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(BytesEqual(*bytes, ImageOf(592, {{256, std::vector<std::uint8_t>(336, 'E')}})));

    // A folder that cannot be written shows the editor's message.
    vdl::ui::Talarm_schedule lost(Home() / "missing", prompter_);
    lost.LoadForEdit();
    // The folder was not created, so writing fails. The failure comes back as false together with
    // a message; loading from the same folder just before raises no message of its own.
    EXPECT_FALSE(lost.Logic().Save());
    EXPECT_EQ(prompter_.Texts("message"),
              std::vector<std::string>{"Ongelmia tallennettaessa hälytysaikataulua"});
}

}  // namespace
