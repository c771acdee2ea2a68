/*
 * Offers to copy the settings from the user root to the machine root and turns the outcome into
 * one message.
 */
#include "ui/preferences/registryrootchoice.h"

#include "engine/settings/tregconfig.h"
#include "platform/error.h"

namespace vdl::ui {

std::string CopyReport(const std::vector<std::string>& failed) {
    if (failed.empty()) return kSettingsCopied;
    std::string text = kSettingsCopyFailed;
    // The comma goes before every name but the first: two failures "A" and "B" end the text with
    // "A, B".
    for (std::size_t i = 0; i < failed.size(); ++i) text += (i ? ", " : "") + failed[i];
    return text;
}

void OfferRegistryCopy(Prompter& prompter) {
    if (prompter.Ask(kAskCopyToMachine, MessageKind::Information, Buttons::YesNoCancel) !=
        Answer::Yes)
        return;
    // Failures come two ways: values listed in the result, or a VdlError that ends the copy.
    try {
        const auto failed = vdl::engine::tregconfig::CopyRegistrySettings(
            vdl::platform::RegistryRoot::User, vdl::platform::RegistryRoot::Machine);
        prompter.ShowMessage(CopyReport(failed),
                             failed.empty() ? MessageKind::Information : MessageKind::Error);
    } catch (const vdl::platform::VdlError& e) {
        prompter.ShowMessage(kSettingsCopyFailed + std::string(e.what()), MessageKind::Error);
    }
}

}  // namespace vdl::ui
