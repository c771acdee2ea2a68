/*
 * Creates the model editor on the first request and reuses that one dialog afterwards, so a later
 * call's parent argument has no effect.
 */
#include "ui/cameraeditor/cameramodelcommands.h"

#include <utility>

#include "ui/cameraeditor/tdefcamtype.h"

namespace vdl::ui {

CameraModelCommands::CameraModelCommands(Prompter& prompter, std::filesystem::path program_folder)
    : prompter_(prompter), program_folder_(std::move(program_folder)) {}

bool CameraModelCommands::EditCameraModels(QWidget* parent) {
    if (!editor_) editor_ = new Tdefcamtype(prompter_, program_folder_, parent);
    return editor_->EditModels();
}

}  // namespace vdl::ui
