#pragma once
// The tripwire analysis without widgets: up to four cameras' events over a period, counted
// per bin size, and the text report, CSV text and point labels the window shows and saves.
#include <string>
#include <vector>

#include "analysis/tripwire/tripevents.h"

namespace vdl::alarms {

inline constexpr const char* kTooManyCameras = "Kaavioon mahtuu kameroita enintään ";
inline constexpr int kMaxTripCameras = 4;
inline constexpr const char* kNoTripEvents = "Valittuna aikana ei ansalankatapahtumia";
// The bin sizes of the eight buttons, in minutes; "1 Hour" is checked first.
inline constexpr int kTripBinMinutes[8] = {1, 5, 10, 30, 60, 360, 720, 1440};
inline constexpr int kDefaultBinButton = 4;

struct TripSeries {
    std::string camera;
    std::vector<vdl::analysis::TripEvent> events;
    vdl::analysis::TripBins bins;
};

class TripAnalysis {
  public:
    TripAnalysis(std::vector<TripSeries> series, double start, double end);

    // Bins every series with m minutes; false (and no bins) when that makes too many.
    bool Rebin(int minutes);

    const std::vector<TripSeries>& Series() const { return series_; }
    double Start() const { return start_; }
    double End() const { return end_; }
    int Minutes() const { return minutes_; }
    // The value axis: nice(highest of all series) and its step nice(max div 25).
    int AxisMax() const { return axis_max_; }
    int AxisStep() const { return axis_step_; }

    // The report, line by line, as the list shows it and the text file holds it.
    std::vector<std::string> ReportLines() const;
    // The CSV text ("\n" line ends).
    std::string Csv() const;
    // The label under point i: "dd-mmm" for day bins or at midnight, else "hh:nn".
    std::string PointLabel(std::size_t i) const;

  private:
    std::vector<TripSeries> series_;
    double start_, end_;
    int minutes_ = 60;
    int axis_max_ = 10, axis_step_ = 10;
};

// Pads with spaces to n characters (counted as characters, not bytes); never cuts.
std::string PadRight(std::string text, std::size_t n);

}  // namespace vdl::alarms
