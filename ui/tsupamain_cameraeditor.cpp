// The main window's camera editor and model editor: made on first use, wired to the station's
// manager, program folder and settings editors.
#include "ui/tsupamain.h"

namespace vdl::ui {

Tnewwebcamdlg& Tsupamain::CameraEditor() {
    if (camera_editor_) return *camera_editor_;
    CameraEditorHooks hooks;
    hooks.program_folder = station_.ProgramFolder();
    hooks.base_folder = [this] {
        auto* manager = station_.WebcamManager();
        return manager ? manager->BaseFolder() : std::string();
    };
    hooks.models = [this]() -> std::shared_ptr<const vdl::engine::ModelTable> {
        auto* manager = station_.WebcamManager();
        return manager ? manager->Models() : nullptr;
    };
    hooks.alarms = [this](vdl::alarms::talarmsettingsrec& rec, bool& use_global) {
        const auto& edit = editors_->Commands().Editors().alarms;
        return edit ? edit(rec, use_global, false) : false;
    };
    // The current camera's editors, through the menu commands: they stop and restart a
    // running camera around the edit, and a refused gate is reported like the menu's.
    hooks.mask = [this] {
        station_.RunCommand([this] { editors_->Commands().EditMotionDetectionMask1Click(); });
    };
    hooks.tripwires = [this] {
        station_.RunCommand([this] { editors_->Commands().EditTripwires1Click(); });
    };
    camera_editor_ = new Tnewwebcamdlg(prompter_, std::move(hooks), this);
    return *camera_editor_;
}

bool Tsupamain::EditCameraModels() {
    if (!model_commands_)
        model_commands_ = std::make_unique<CameraModelCommands>(prompter_, station_.ProgramFolder());
    return model_commands_->EditCameraModels(this);
}

}  // namespace vdl::ui
