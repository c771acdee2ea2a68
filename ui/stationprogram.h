#pragma once
// The station program's run once its QApplication exists: the main window, the splash while
// the station initialises, the one-copy check and the message loop until the station closes.
// main() runs it with the operator's prompter; the station's close tests run it the same way
// with a scripted one.
#include <functional>

#include "ui/prompter.h"
#include "ui/station.h"

namespace vdl::ui {

class Tsupamain;

// made: called once the main window exists, before the initialisation. Returns the
// program's exit code.
int RunStationProgram(const StationOptions& options, Prompter& prompter,
                      const std::function<void(Tsupamain&)>& made = {});

}  // namespace vdl::ui
