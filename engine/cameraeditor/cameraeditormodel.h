#pragma once
// The camera editor without widgets: it works on a copy of one camera settings record, fills
// the controls from it, follows the model choice, checks "Ok" and stores the controls back.
// The caller's record changes only through Result() after a confirmed edit.
//
// Main thread (the window's).
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/camera/twebcamsettings.h"
#include "engine/cameraeditor/cameraeditorform.h"
#include "engine/models/cameramodels.h"
#include "engine/models/tcameradefinition.h"

namespace vdl::engine {

// One .CDF file of the program folder as the model list read it.
struct ModelListEntry {
    std::string file;
    tcameradefinition model;
};

class CameraEditorModel {
  public:
    // program_folder holds the .CDF files; base_folder the camera folders; models is the
    // manager's table (presets are looked up there, by lower-case name).
    CameraEditorModel(std::filesystem::path program_folder, std::string base_folder,
                      std::shared_ptr<const ModelTable> models);

    // Steps 1 to 6 of the opening: the working copy, the model list (messages for unreadable
    // files go to errors), the controls from the record, then the model choice as if the
    // operator had made it. Schedule titles are listed by the window and handed in.
    void Open(const twebcamsettings& settings, bool is_new, std::vector<std::string>* errors);

    // "Käyttäjän määrittelemä", then the model type names of the *.CDF files in the order of
    // a listing sorted without regard to case. A file that cannot be read is reported as
    // "error with " + its name and adds no entry.
    void FillModelList(std::vector<std::string>* errors);
    const std::vector<std::string>& ModelNames() const { return model_names_; }

    // ComboBox1Change: the model entry the form names is copied into the working copy (from
    // every file of that type name), then the type and patrol controls and the port defaults.
    void ComboBox1Change();
    // The controls the record's model and connection type leave usable; may select a size,
    // quality or source kind in the form as the rules say.
    void UpdateTypeControls();
    void UpdatePatrolControls();

    // After "Määritä..." or "VFW ajuri..." changed the working copy.
    twebcamsettings& Settings() { return settings_; }
    const twebcamsettings& Settings() const { return settings_; }
    CameraEditorForm& Form() { return form_; }
    const CameraEditorForm& Form() const { return form_; }
    const TypeControls& Controls() const { return controls_; }
    bool IsNew() const { return is_new_; }
    const std::string& OriginalName() const { return original_name_; }
    std::string Caption() const { return is_new_ ? kNewCameraCaption : kEditCameraCaption; }

    // OKBtnClick: every check runs; an empty answer lets the dialog close. May check "Käytä
    // oikeuksien tark.:" and give the size and quality lists their defaults.
    std::vector<EditorRefusal> Check();

    // Step 8: the controls into the working copy, the refresh rule, byte 4624 cleared.
    // Returns the messages to show after the dialog has closed (a refresh or port text the
    // record cannot hold); the other fields are stored all the same.
    std::vector<std::string> Store();
    const twebcamsettings& Result() const { return settings_; }

  private:
    void FillForm();
    void FillControlsForSourceKind();
    void ApplyPortDefaults();

    std::filesystem::path program_folder_;
    std::string base_folder_;
    std::shared_ptr<const ModelTable> models_;
    twebcamsettings settings_;
    bool is_new_ = false;
    std::string original_name_;
    CameraEditorForm form_;
    TypeControls controls_;
    std::vector<std::string> model_names_;
    std::vector<ModelListEntry> model_files_;
};

}  // namespace vdl::engine
