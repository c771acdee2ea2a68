// The analysis report, CSV text and point labels over two cameras' events.
#include "alarms/tripanalysis/tripreport.h"

#include <gtest/gtest.h>

#include "platform/datetime.h"

namespace {

using namespace vdl::alarms;
using vdl::analysis::kTripAlive;
using vdl::analysis::kTripCrossing;
using vdl::platform::EncodeDateTime;

// One fixed day, so the expected dates and the month name can be literals.
double At(int h, int m, int s = 0) { return EncodeDateTime({2025, 3, 7, h, m, s}); }

// The period 10:15 to 11:40 begins after Portti's first three events and ends before 11:59, yet
// the hour bins reach out to 10:00 and 12:00 and so take them in. The kTripAlive event at 10:07
// adds nothing: the 10:00 count stays 2.
TripAnalysis TwoCameras(const std::string& second_name) {
    std::vector<TripSeries> series(2);
    series[0].camera = "Portti";
    series[0].events = {{At(10, 5), kTripCrossing}, {At(10, 6), kTripCrossing},
                        {At(10, 7), kTripAlive},    {At(11, 59), kTripCrossing}};
    series[1].camera = second_name;
    series[1].events = {{At(11, 0), kTripCrossing}};
    return TripAnalysis(std::move(series), At(10, 15), At(11, 40));
}

TEST(TripReport, GoldenReportAndCsv) {
    TripAnalysis a = TwoCameras("Piha \"etu\"");
    ASSERT_TRUE(a.Rebin(60));
    // The highest bin holds 2 crossings, which gives an axis of 10; the step starts from 10 / 25 =
    // 0 and still comes out as 10.
    EXPECT_EQ(a.AxisMax(), 10);
    EXPECT_EQ(a.AxisStep(), 10);
    // Names are dotted to 21 characters and each name with its count is padded to 29, so the
    // trailing spaces are part of the expected text.
    const std::vector<std::string> expected = {
        " Ansalanka",
        "=====================================================",
        "Alku :7.3.2025  10:15:00",
        "Loppu :7.3.2025  11:40:00",
        "Aikaväli :60minuuttia",
        "Kameroiden lukum.:2",
        "=====================================================",
        "7.3.2025   10:00:00       Portti...............2       Piha \"etu\"...........0       ",
        "7.3.2025   11:00:00       Portti...............1       Piha \"etu\"...........1       ",
        "=====================================================",
        "Raportin loppu",
        "=====================================================",
    };
    EXPECT_EQ(a.ReportLines(), expected);
    EXPECT_EQ(a.Csv(),
              "Date,Time,\"Portti\",\"Piha \"\"etu\"\"\"\n"
              "7.3.2025,10:00:00,2,0\n"
              "7.3.2025,11:00:00,1,1\n");
    EXPECT_EQ(a.PointLabel(0), "10:00");
    ASSERT_TRUE(a.Rebin(1440));
    EXPECT_EQ(a.PointLabel(0), "07-maalis");
}

// A name of 40 characters gets no dots: its count follows directly, and nothing is cut.
TEST(TripReport, LongNamesAndTooManyBins) {
    const std::string forty(40, 'K');
    TripAnalysis a = TwoCameras(forty);
    ASSERT_TRUE(a.Rebin(30));
    const auto lines = a.ReportLines();
    ASSERT_EQ(lines.size(), 7u + 4u + 3u);  // 10:00 ... 11:30: four bins
    // lines[7] is the first bin, after seven heading lines; the second camera's only event is at
    // 11:00, hence the 0.
    EXPECT_NE(lines[7].find(forty + "0"), std::string::npos) << lines[7];
    // Eight characters in 11 bytes: counting bytes would add no spaces.
    EXPECT_EQ(PadRight("ääkkönen", 10), "ääkkönen  ");
    EXPECT_EQ(PadRight("pitkä teksti", 3), "pitkä teksti");

    std::vector<TripSeries> one(1);
    one[0].camera = "A";
    one[0].events = {{At(10, 0), kTripCrossing}};
    TripAnalysis wide(std::move(one), At(0, 0), At(0, 0) + 20);
    EXPECT_FALSE(wide.Rebin(1));
    EXPECT_TRUE(wide.Series()[0].bins.bins.empty());
    // A refused bin size leaves the object usable, and a coarser one succeeds afterwards.
    EXPECT_TRUE(wide.Rebin(60));
}

}  // namespace
