#pragma once
// The tripwire analysis of the main window: the period dialog and the analysis window (made
// on first use and reused) and the command that opens them.
#include <memory>

#include <QWidget>

#include "ui/tripanalysis/tripanalysiscommand.h"

namespace vdl::ui {

class Tgetdatetimeperiod;
class Ttripanal;

class TripAnalysisWindows {
  public:
    TripAnalysisWindows(Prompter& prompter, QWidget& parent);
    TripAnalysisCommand& Command() { return command_; }

  private:
    Prompter& prompter_;
    QWidget& parent_;
    Tgetdatetimeperiod* period_ = nullptr;  // children of the main window
    Ttripanal* anal_ = nullptr;
    TripAnalysisCommand command_;
};

}  // namespace vdl::ui
