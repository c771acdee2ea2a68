/*
 * Hands the trip analysis command two callbacks, one that asks for the period and one that shows
 * the result, so the command reaches both dialogs through plain functions and the pointers kept
 * here.
 */
#include "ui/tripanalysis/tripanalysiswindows.h"

#include "ui/tripanalysis/tgetdatetimeperiod.h"
#include "ui/tripanalysis/ttripanal.h"

namespace vdl::ui {

TripAnalysisWindows::TripAnalysisWindows(Prompter& prompter, QWidget& parent)
    : prompter_(prompter),
      parent_(parent),
      command_(
          prompter,
          [this](double& start, double& end) {
              if (!period_) period_ = new Tgetdatetimeperiod(&parent_);
              return period_->GetPeriod(start, end);
          },
          [this](vdl::alarms::TripAnalysis& analysis) {
              if (!anal_) anal_ = new Ttripanal(prompter_, &parent_);
              anal_->Analyse(analysis);
          }) {}

}  // namespace vdl::ui
