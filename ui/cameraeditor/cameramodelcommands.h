#pragma once
// "Muokkaa kameran määrityksiä...": the model editor over the program folder's .CDF files.
// The caller reloads the manager's models when a model was saved.
#include <filesystem>

#include "ui/prompter.h"

class QWidget;

namespace vdl::ui {

class Tdefcamtype;

class CameraModelCommands {
  public:
    CameraModelCommands(Prompter& prompter, std::filesystem::path program_folder);
    // Opens the model editor (made on first use under parent, then kept) modally; true when
    // a model file was written while it was open.
    bool EditCameraModels(QWidget* parent);
    Tdefcamtype* Editor() { return editor_; }

  private:
    Prompter& prompter_;
    std::filesystem::path program_folder_;
    Tdefcamtype* editor_ = nullptr;
};

}  // namespace vdl::ui
