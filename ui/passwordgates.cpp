#include "ui/passwordgates.h"

#include "engine/settings/tregconfig.h"
#include "platform/error.h"

namespace vdl::ui {

using vdl::engine::tregconfig;

PasswordGates::PasswordGates(vdl::engine::tmaincontext& context, Prompter& prompter,
                             std::function<void(bool)> show_logoff)
    : context_(context), prompter_(prompter), show_logoff_(std::move(show_logoff)) {}

bool PasswordGates::CacheMatches(bool admin_only) const {
    const auto& x = context_.Extra1;
    // An administrator password that was never set opens nothing: otherwise the empty cache
    // of a station where nobody has typed anything would pass the operator gate unasked.
    if (!x.AdminPassword().empty() && context_.CachedPassword == x.AdminPassword()) return true;
    return !admin_only && context_.CachedPassword == x.OperatorPassword();
}

void PasswordGates::Ask(const char* caption) {
    // Closing the prompt counts as an empty entry.
    context_.CachedPassword = tregconfig::ScrambleText(prompter_.AskPassword(caption).value_or(""));
}

void PasswordGates::CheckOperatorPassword() {
    if (OperatorGateSuspended() || !context_.Extra1.UseOperatorPassword()) return;
    if (CacheMatches(false)) return;
    Ask(kAskPassword);
    if (!CacheMatches(false)) throw vdl::platform::VdlError(kWrongPassword);
    if (show_logoff_) show_logoff_(true);
}

void PasswordGates::CheckAdminPassword() {
    CheckOperatorPassword();
    if (!context_.Extra1.UseAdminPassword() || CacheMatches(true)) return;
    Ask(kAskAdminPassword);
    if (!CacheMatches(true)) throw vdl::platform::VdlError(kWrongPassword);
    if (show_logoff_) show_logoff_(true);
}

void PasswordGates::CheckStartupPassword() {
    if (!context_.Extra1.UseStartupPassword()) return;
    Ask(kAskPassword);
    if (!CacheMatches(false)) throw vdl::platform::VdlError(kWrongPassword);
    if (show_logoff_) show_logoff_(true);
}

void PasswordGates::LogOffAdministrator1Click() {
    context_.CachedPassword.clear();
    if (show_logoff_) show_logoff_(false);
}

}  // namespace vdl::ui
