/*
 * Runs one editing pass over the preferences: the constructor loads working copies from the
 * context's records and the caption file, the handlers change those copies, and Confirm writes
 * them out. Confirm keeps a fixed order: check, restart notice, records, captions, root choice. A
 * problem comes back only from the check or the store; a VdlError from either file write after
 * that is logged and the run still succeeds.
 */
#include "ui/preferences/preferencessession.h"

#include <utility>

#include "engine/preferences/captionsettingsfile.h"
#include "platform/error.h"
#include "ui/preferences/backuppagefields.h"
#include "ui/preferences/passwordchange.h"
#include "ui/preferences/registryrootchoice.h"

namespace vdl::ui {

PreferencesSession::PreferencesSession(vdl::engine::tmaincontext& context, Prompter& prompter,
                                       std::filesystem::path program_folder)
    : context_(context), prompter_(prompter), program_folder_(std::move(program_folder)) {
    values = PreferencesModel::Load(
        Records(), context_.RegistryRoot == vdl::platform::RegistryRoot::Machine);
    captions = vdl::engine::LoadCaptionSettings(program_folder_ /
                                                vdl::engine::kCaptionSettingsFile);
}

// Hands out references, so Load and Store work on the context's own records and not on copies.
PreferencesRecords PreferencesSession::Records() {
    return PreferencesRecords{context_.Config, context_.Extra1, context_.DiskManSettings,
                              context_.RemoteSettings, context_.BackupSettings};
}

void PreferencesSession::Button1Click() {
    ChangePassword(prompter_, PasswordKind::Administrator, values.admin_password,
                   values.admin_password);
}

void PreferencesSession::Button2Click() {
    ChangePassword(prompter_, PasswordKind::User, values.admin_password, values.user_password);
}

void PreferencesSession::regkeycbClick(bool ticked) {
    values.machine_root = ticked;
    // A Yes here copies the stored settings at once, so cancelling the dialog later does not undo
    // it.
    if (ticked) OfferRegistryCopy(prompter_);
}

void PreferencesSession::InsertCaptionTag(const char* tag) {
    captions.SetTemplate(captions.Template() + "<" + tag + "> ");
}

std::optional<PreferencesProblem> PreferencesSession::Confirm() {
    // The check runs ahead of Store, which checks again, so the restart notice is not shown for
    // values that are about to be refused.
    if (auto problem = PreferencesModel::Validate(values)) return problem;
    if (values.restart_needed) prompter_.ShowMessage(kRestartForChanges, MessageKind::Information);
    if (auto problem = PreferencesModel::Store(values, Records())) return problem;
    // The camera threads read the no-motion count on every frame.
    context_.QuietFrameCount = BackupPageFields::From(context_.BackupSettings).QuietFrames();

    // The captions apply from the next frame whether or not the file could be written.
    try {
        vdl::engine::SaveCaptionSettings(program_folder_ / vdl::engine::kCaptionSettingsFile,
                                         captions);
    } catch (const vdl::platform::VdlError& e) {
        // The failure is not returned as a problem, so the dialog still closes.
        context_.ErrorLog.Add(std::string(vdl::engine::kCaptionSaveFailed) + ": " + e.what());
        prompter_.ShowMessage(vdl::engine::kCaptionSaveFailed, MessageKind::Error);
    }
    context_.CaptionSettings.Set(captions);

    // The root choice acts at the next start; a failed write only goes to the error log.
    try {
        WriteRegistryRootChoice(program_folder_ / kRegistryRootIni, values.machine_root);
    } catch (const vdl::platform::VdlError& e) {
        context_.ErrorLog.Add(std::string(kRegistryRootIni) + ": " + e.what());
    }
    return std::nullopt;
}

}  // namespace vdl::ui
