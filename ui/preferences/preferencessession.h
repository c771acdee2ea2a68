#pragma once
// One run of the preferences dialog without its widgets: the values every control shows, the
// caption settings being edited, the buttons' actions and the confirmation. The dialog fills its
// controls from here, writes them back on every change and calls Confirm on "Ok".
#include <filesystem>
#include <optional>

#include "engine/settings/tmaincontext.h"
#include "ui/preferences/preferencesmodel.h"
#include "ui/prompter.h"

namespace vdl::ui {

class PreferencesSession {
  public:
    // Fills the values from the context's records (applying the opening rules to them) and the
    // captions from "globcap.dat" of the program folder.
    PreferencesSession(vdl::engine::tmaincontext& context, Prompter& prompter,
                       std::filesystem::path program_folder);

    PreferencesValues values;
    vdl::engine::tcaptionsettingsrec captions;

    // "Aseta pääkäyttäjän salasana" / "Aseta käyttäjän salasana".
    void Button1Click();
    void Button2Click();
    // "Käytä HKEY_LOCAL_MACHINE -avainta" ticked by the operator: offers the copy. Unticking
    // does nothing until the confirmation.
    void regkeycbClick(bool ticked);
    // A click on one of the boxes that act only at the next start.
    void MarkRestartNeeded() { values.restart_needed = true; }
    // An insert button: "<" + tag + "> " appended to the caption template.
    void InsertCaptionTag(const char* tag);

    // "Ok": checks every field; a problem is returned (nothing stored, the dialog stays open
    // on the control it names). Otherwise stores the records, the captions (file and the
    // snapshot the cameras read) and the root choice in "vdlpro.ini".
    std::optional<PreferencesProblem> Confirm();

  private:
    PreferencesRecords Records();

    vdl::engine::tmaincontext& context_;
    Prompter& prompter_;
    std::filesystem::path program_folder_;
};

}  // namespace vdl::ui
