#pragma once
// "Analysoi valittujen kameroiden ansoja": the marked cameras (at most four) over a period,
// first the last 24 hours, afterwards the period chosen last. No gate.
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "alarms/tripanalysis/tripreport.h"
#include "engine/manager/twebcammanager.h"
#include "platform/clock.h"
#include "ui/prompter.h"

namespace vdl::ui {

class TripAnalysisCommand {
  public:
    // get_period: Tgetdatetimeperiod.GetPeriod; analyse: Ttripanal.Analyse.
    TripAnalysisCommand(Prompter& prompter, std::function<bool(double&, double&)> get_period,
                        std::function<void(vdl::alarms::TripAnalysis&)> analyse,
                        vdl::platform::Clock& clock = vdl::platform::SystemClock());
    void SetManager(vdl::engine::twebcammanager* manager) { manager_ = manager; }

    // A file that cannot be read raises VdlError to the command's boundary.
    void AnalyzeTripsforCurrentCamera1Click();

    std::optional<std::pair<double, double>> Period() const { return period_; }

  private:
    Prompter& prompter_;
    std::function<bool(double&, double&)> get_period_;
    std::function<void(vdl::alarms::TripAnalysis&)> analyse_;
    vdl::platform::Clock& clock_;
    vdl::engine::twebcammanager* manager_ = nullptr;
    std::optional<std::pair<double, double>> period_;
};

}  // namespace vdl::ui
