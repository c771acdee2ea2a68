// The tripwire analysis command and window: which cameras and period it takes, the report in
// the list, the bin buttons, the saved files and the printed report.
#include "ui/tripanalysis/tripanalysiscommand.h"
#include "ui/tripanalysis/ttripanal.h"

#include <QAbstractSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QLineSeries>
#include <QCoreApplication>
#include <QChart>
#include <QLabel>
#include <QListWidget>
#include <QPageSize>
#include <QPdfWriter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QToolButton>

#include <gtest/gtest.h>

#include <fstream>

#include "analysis/tripwire/ttripcounter.h"
#include "engine/manager/webcamsdef.h"
#include "platform/datetime.h"
#include "platform/files.h"
#include "testing/fakeclock.h"
#include "ui/tests/alarmstationfixture.h"

namespace {

namespace fs = std::filesystem;
using namespace vdl::alarms;
using vdl::analysis::kTripCrossing;
using vdl::platform::EncodeDateTime;

// A moment in March 2025 as a day-based double, so one minute is 1/1440; At(7, 10, 5) is 7 March
// at 10:05.
double At(int d, int h, int m) { return EncodeDateTime({2025, 3, d, h, m, 0}); }

// Adds crossings to the counter file of day d, creating the folder if needed. The file is opened
// for appending, so a second call for the same day keeps the earlier records. Only d picks the
// file: the times are not checked against it, so the caller must pass moments of that day.
void WriteDay(const fs::path& folder, int d, const std::vector<double>& crossings) {
    fs::create_directories(folder);
    std::ofstream f(vdl::analysis::ttripcounter::TripCounterFileName(folder, {2025, 3, d}),
                    std::ios::binary | std::ios::app);
    for (double t : crossings) {
        const auto rec = vdl::analysis::ttripeventrec::Make(t, kTripCrossing);
        // Each record takes exactly 32 bytes with no separator.
        f.write(reinterpret_cast<const char*>(rec.bytes.data()), 32);
    }
}

class TripAnalysisCommandTest : public vdl::ui::testkit::AlarmStationTest {
  protected:
    // Builds a started station with n cameras named "Kamera1" to "Kamera<n>". The definitions must
    // be in the home folder before Make, InitSystem and Timer3Timer run, since the cameras are
    // loaded from there. The numbers in the names match the 1-based CameraByIndex, which the
    // expected "Kamera3:2" relies on.
    vdl::ui::Station& WithCameras(int n) {
        for (int i = 0; i < n; ++i) {
            auto rec = vdl::engine::twebcamsettings::DefaultSettings("Kamera" + std::to_string(i + 1));
            EXPECT_TRUE(vdl::engine::WebcamsDef::InFolder(Home()).Append(rec).has_value());
        }
        auto& s = Make();
        EXPECT_TRUE(s.InitSystem());
        s.Timer3Timer();
        return s;
    }
};

// Drives the command through its two callbacks: the first stands in for the period dialog, the
// second for the analysis window. The vectors they fill grow over the whole test, so each size
// check counts all the calls so far.
TEST_F(TripAnalysisCommandTest, CamerasPeriodAndMessages) {
    auto& s = WithCameras(5);
    auto* m = s.WebcamManager();
    vdl::testing::FakeClock clock(vdl::platform::FromLocal({2025, 3, 8, 12, 0, 0}));
    std::vector<std::pair<double, double>> asked;
    std::pair<double, double> answer{At(7, 0, 0), At(7, 23, 59)};
    bool cancel = false;
    std::vector<std::vector<std::string>> analysed;
    vdl::ui::TripAnalysisCommand c(
        prompter_,
        [&](double& start, double& end) {
            // The proposed period is noted before anything is changed, so the test sees what the
            // command suggested even when the dialog is cancelled.
            asked.emplace_back(start, end);
            if (cancel) return false;
            // Assigns through the reference parameters, which is how the chosen period gets back
            // to the command.
            std::tie(start, end) = answer;
            return true;
        },
        [&](TripAnalysis& a) {
            // Each analysis is reduced to "camera:events" strings, so both the order of the series
            // and their sizes can be compared after the analysis object is gone.
            std::vector<std::string> names;
            for (const auto& series : a.Series())
                names.push_back(series.camera + ":" + std::to_string(series.events.size()));
            analysed.push_back(names);
        },
        clock);
    c.SetManager(m);

    // Five marks are one over the limit of four. The command refuses before it asks for a period,
    // hence the empty asked list.
    for (int n = 1; n <= 5; ++n) m->CameraByIndex(n)->Marked = true;
    c.AnalyzeTripsforCurrentCamera1Click();
    EXPECT_EQ(prompter_.Texts("message"),
              std::vector<std::string>{"Kaavioon mahtuu kameroita enintään 4"});
    EXPECT_TRUE(asked.empty());

    // No marked camera, or no events: the message; the first period is the last 24 hours.
    for (int n = 1; n <= 5; ++n) m->CameraByIndex(n)->Marked = false;
    c.AnalyzeTripsforCurrentCamera1Click();
    ASSERT_EQ(asked.size(), 1u);
    // The clock stands at 8 March 12:00, so the suggestion runs from 7 March 12:00. The tolerance
    // of 1e-9 days is under a tenth of a millisecond.
    EXPECT_NEAR(asked[0].first, At(7, 12, 0), 1e-9);
    EXPECT_NEAR(asked[0].second, At(8, 12, 0), 1e-9);
    EXPECT_EQ(prompter_.Texts("message").back(), "Valittuna aikana ei ansalankatapahtumia");

    // Two marked cameras in camera order; the period chosen is asked with next time.
    WriteDay(m->CameraByIndex(3)->RecordFolder(), 7, {At(7, 10, 0), At(7, 11, 0)});
    // Camera 3 is marked before camera 1 to show that the marking order has no effect on the order
    // of the series. Camera 1 has no day file and still gets a series, with zero events.
    m->CameraByIndex(3)->Marked = true;
    m->CameraByIndex(1)->Marked = true;
    c.AnalyzeTripsforCurrentCamera1Click();
    // One call in total: the refused run and the run without marked cameras never reached the
    // analysis callback.
    ASSERT_EQ(analysed.size(), 1u);
    EXPECT_EQ(analysed[0], (std::vector<std::string>{"Kamera1:0", "Kamera3:2"}));
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_NEAR(asked[1].first, At(7, 0, 0), 1e-9);  // the period chosen the first time
    cancel = true;
    c.AnalyzeTripsforCurrentCamera1Click();
    // A cancelled dialog ends the command, so the count stays at one.
    EXPECT_EQ(analysed.size(), 1u);
}

class TtripanalTest : public vdl::testing::TempHome {
  protected:
    // Two cameras over 10:15 to 11:40. Portti's crossings at 10:05 and 10:06 lie before the start,
    // but hour bins begin on the whole hour, so both count in the 10:00 bin. The printed report's
    // "Portti...............2" depends on this.
    TripAnalysis Analysis() {
        std::vector<TripSeries> series(2);
        series[0].camera = "Portti";
        series[0].events = {{At(7, 10, 5), kTripCrossing}, {At(7, 10, 6), kTripCrossing},
                            {At(7, 11, 30), kTripCrossing}};
        series[1].camera = "Piha";
        series[1].events = {{At(7, 11, 0), kTripCrossing}};
        return TripAnalysis(std::move(series), At(7, 10, 15), At(7, 11, 40));
    }
    vdl::testing::ScriptedPrompter prompter_;
};

TEST_F(TtripanalTest, ReportBinsAndChart) {
    TripAnalysis a = Analysis();
    vdl::ui::Ttripanal w(prompter_);
    w.Fill(a);
    EXPECT_EQ(w.windowTitle(), "Tripware Analysis");
    EXPECT_EQ(w.findChild<QLabel*>("Label3")->text(), "   Portti   ");
    // isHidden tells whether a label was hidden explicitly, so it works here although the window
    // is never shown; isVisible would be false for every label. Two series leave Label3 and Label4
    // in use and hide Label5.
    EXPECT_FALSE(w.findChild<QLabel*>("Label4")->isHidden());
    EXPECT_TRUE(w.findChild<QLabel*>("Label5")->isHidden());
    auto* list = w.findChild<QListWidget*>("ListBox1");
    const auto lines = a.ReportLines();
    ASSERT_EQ(list->count(), static_cast<int>(lines.size()));
    EXPECT_EQ(list->item(7)->text().toStdString(), lines[7]);
    EXPECT_EQ(a.Minutes(), 60);
    EXPECT_EQ(w.Chart()->series().size(), 1);  // one bar series of two sets

    w.findChild<QRadioButton*>("RadioButton4")->click();  // 30 minutes
    // The new width is read from the test's own object: the window works on the analysis given to
    // Fill, not on a copy, so that object must live as long as the window uses it.
    EXPECT_EQ(a.Minutes(), 30);
    EXPECT_EQ(list->count(), 7 + 4 + 3);
    w.findChild<QToolButton*>("SpeedButton4")->click();  // lines
    // Lines need one series per camera, whereas the bars share one series with a set per camera.
    EXPECT_EQ(w.Chart()->series().size(), 2);
    w.findChild<QToolButton*>("SpeedButton2")->click();  // 3D: a darker offset copy
    EXPECT_NE(w.Chart()->graphicsEffect(), nullptr);

    // Over 20 days one-minute bins are too many: the message, no bins.
    std::vector<TripSeries> one(1);
    one[0].camera = "A";
    one[0].events = {{At(7, 10, 0), kTripCrossing}};
    // 1 March to 21 March is 20 days, or 20 * 1440 = 28800 one-minute bins.
    TripAnalysis wide(std::move(one), At(1, 0, 0), At(21, 0, 0));
    w.Fill(wide);
    w.findChild<QRadioButton*>("RadioButton1")->click();
    EXPECT_EQ(prompter_.Texts("message"),
              std::vector<std::string>{"Sorry this creates too many X values"});
}

// A day from 12:30 in hour bins has 25 bins whose first and last labels both read "12:00":
// every bin is a point of its own, in bars and in lines, and the labels stand upright whole.
TEST_F(TtripanalTest, EveryBinIsAPointWhenLabelsRepeat) {
    std::vector<TripSeries> one(1);
    one[0].camera = "Portti";
    one[0].events = {{At(7, 12, 40), kTripCrossing}, {At(8, 12, 10), kTripCrossing},
                     {At(8, 12, 20), kTripCrossing}};
    // The hour bins start at 12:00 on the 7th and end with the one at 12:00 on the 8th. The
    // crossing at 12:40 falls in bin 0, those at 12:10 and 12:20 the next day in bin 24.
    TripAnalysis a(std::move(one), At(7, 12, 30), At(8, 12, 30));
    vdl::ui::Ttripanal w(prompter_);
    w.Fill(a);
    ASSERT_EQ(a.Series()[0].bins.bins.size(), 25u);
    EXPECT_EQ(a.PointLabel(0), "12:00");
    EXPECT_EQ(a.PointLabel(24), "12:00");
    auto* axis = qobject_cast<QBarCategoryAxis*>(w.Chart()->axes(Qt::Horizontal).value(0));
    ASSERT_NE(axis, nullptr);
    // QBarCategoryAxis ignores a category it already has, so two plain "12:00" labels would leave
    // 24 categories for 25 bars.
    ASSERT_EQ(axis->count(), 25);
    EXPECT_EQ(axis->labelsAngle(), -90);
    for (int i = 0; i < 25; ++i) {
        // Repeated labels are told apart by zero-width spaces (U+200B), which are invisible on the
        // chart. They are removed here before comparing with the plain label.
        EXPECT_EQ(QString(axis->at(i)).remove(QChar(0x200B)).toStdString(),
                  a.PointLabel(static_cast<std::size_t>(i)));
    }
    auto* bars = qobject_cast<QBarSeries*>(w.Chart()->series().value(0));
    ASSERT_NE(bars, nullptr);
    ASSERT_EQ(bars->barSets().size(), 1);
    EXPECT_EQ(bars->barSets()[0]->count(), 25);
    EXPECT_EQ(bars->barSets()[0]->at(0), 1);
    EXPECT_EQ(bars->barSets()[0]->at(24), 2);

    w.findChild<QToolButton*>("SpeedButton4")->click();  // lines
    auto* line = qobject_cast<QLineSeries*>(w.Chart()->series().value(0));
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->count(), 25);
    EXPECT_EQ(line->at(24).y(), 2);
}

// "Save Text Report" and "Save Report as CSV" write the report and the CSV text as UTF-8;
// the printed report (to a PDF here) holds every line.
TEST_F(TtripanalTest, SavedFilesAndPrintedReport) {
    TripAnalysis a = Analysis();
    vdl::ui::Ttripanal w(prompter_);
    w.Fill(a);
    const fs::path report = Temp() / "report.txt", csv = Temp() / "csv.txt";
    // The path must be queued before the click, because the button's handler asks for it at once.
    prompter_.ChoosePathNext(report.string());
    w.findChild<QPushButton*>("Button3")->click();
    EXPECT_EQ(prompter_.LastFileChoice().default_name, "report.txt");
    prompter_.ChoosePathNext(csv.string());
    w.findChild<QPushButton*>("Button4")->click();
    EXPECT_EQ(prompter_.LastFileChoice().default_name, "reportCSV.txt");
    const auto read = [](const fs::path& p) {
        const auto bytes = vdl::platform::ReadWholeFile(p);
        // A file that cannot be read gives empty text, so the comparison with the report fails
        // instead of dereferencing nothing.
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    };
    std::string expected;
    for (const auto& line : a.ReportLines()) expected += line + "\n";
    EXPECT_EQ(read(report), expected);
    EXPECT_EQ(read(csv), a.Csv());
    EXPECT_NE(read(report).find("Aikaväli :60minuuttia"), std::string::npos);

    // The skip comes after the checks of the saved files, so those run even where pdftotext is
    // absent.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "no pdftotext";
    const fs::path pdf = Temp() / "report.pdf";
    {
        // The block destroys the writer before pdftotext opens the file, so the PDF is complete by
        // then.
        QPdfWriter writer(QString::fromStdString(pdf.string()));
        writer.setPageSize(QPageSize(QPageSize::A4));
        w.PrintReport(writer);
    }
    QProcess p;
    // "-layout" keeps a name, its dots and its count on one line, and "-" sends the text to
    // standard output.
    p.start("pdftotext", {"-layout", QString::fromStdString(pdf.string()), "-"});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(text.contains("Ansalanka"));
    EXPECT_TRUE(text.contains("Raportin loppu"));
    EXPECT_TRUE(text.contains("Portti...............2"));
}

// The window as drawn: the bars of both cameras in their colours (lime, blue) on the chart.
// Saved beside the test program as tripanal.png.
TEST_F(TtripanalTest, DrawnWindowShowsBothSeriesColours) {
    TripAnalysis a = Analysis();
    vdl::ui::Ttripanal w(prompter_);
    w.resize(900, 700);
    w.Fill(a);
    w.show();
    QCoreApplication::processEvents();
    // A fixed 32-bit format lets the pixels be compared with exact colours.
    const QImage shot = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    w.hide();
    shot.save(QString::fromStdString((fs::path(VARDOLIN_BINARY).parent_path() / "tripanal.png").string()));
    int lime = 0, blue = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb c = shot.pixel(x, y);
            // Only exact matches count, so blended edge pixels are left out and the thresholds
            // below measure solid bar area.
            lime += c == qRgb(0, 255, 0);
            blue += c == qRgb(0, 0, 255);
        }
    EXPECT_GT(lime, 200);
    EXPECT_GT(blue, 100);
}

}  // namespace
