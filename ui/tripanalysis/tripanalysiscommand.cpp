/*
 * Collects the trip events of the marked cameras over a period the user confirms and hands them to
 * the analysis function. The checks run in order: number of cameras, period, then whether there
 * are events. Each can end the command early. With no manager or no marked camera the period is
 * still asked for, and the command ends with the message about missing events.
 */
#include "ui/tripanalysis/tripanalysiscommand.h"

#include "platform/datetime.h"

namespace vdl::ui {

TripAnalysisCommand::TripAnalysisCommand(Prompter& prompter,
                                         std::function<bool(double&, double&)> get_period,
                                         std::function<void(vdl::alarms::TripAnalysis&)> analyse,
                                         vdl::platform::Clock& clock)
    : prompter_(prompter),
      get_period_(std::move(get_period)),
      analyse_(std::move(analyse)),
      clock_(clock) {}

void TripAnalysisCommand::AnalyzeTripsforCurrentCamera1Click() {
    std::vector<vdl::engine::twebcam*> cameras;
    if (manager_) {
        // Camera indexes run from 1 to Count inclusive.
        for (int n = 1; n <= manager_->Count(); ++n) {
            auto* camera = manager_->CameraByIndex(n);
            if (!camera || !camera->Marked) continue;
            // Tested before adding, so exactly kMaxTripCameras cameras pass and one more stops the
            // command before the period is asked for.
            if (cameras.size() == vdl::alarms::kMaxTripCameras) {
                prompter_.ShowMessage(vdl::alarms::kTooManyCameras +
                                          std::to_string(vdl::alarms::kMaxTripCameras),
                                      MessageKind::Information);
                return;
            }
            cameras.push_back(camera);
        }
    }
    if (!period_) {
        const double now = vdl::platform::ToDateTime(clock_.Now());
        // Date-times count days, so subtracting 1 goes back 24 hours.
        period_ = {now - 1, now};
    }
    double start = period_->first, end = period_->second;
    if (!get_period_ || !get_period_(start, end)) return;
    // Kept before the files are read, so the choice is offered again even if loading throws or
    // finds nothing.
    period_ = {start, end};

    std::vector<vdl::alarms::TripSeries> series;
    bool any = false;
    for (auto* camera : cameras) {
        vdl::alarms::TripSeries s;
        s.camera = camera->Settings()->Name();
        s.events = vdl::analysis::LoadTripEvents(camera->RecordFolder(), start, end);
        any = any || !s.events.empty();
        // A camera without events still gets its series, as long as another camera has some.
        series.push_back(std::move(s));
    }
    if (!any) {
        prompter_.ShowMessage(vdl::alarms::kNoTripEvents, MessageKind::Information);
        return;
    }
    vdl::alarms::TripAnalysis analysis(std::move(series), start, end);
    // The analysis is a local passed by reference, so the function must not keep it after
    // returning.
    if (analyse_) analyse_(analysis);
}

}  // namespace vdl::ui
