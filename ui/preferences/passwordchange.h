#pragma once
// "Aseta pääkäyttäjän salasana" and "Aseta käyttäjän salasana" of the preferences: both ask for
// the administrator password first when one is set, then for the new password twice. The new
// password replaces the dialog's plain-text copy only; the records get it when the dialog is
// confirmed. An empty answer ends without a message: protection is switched off with the boxes,
// never with an empty password.
#include <string>

#include "ui/prompter.h"

namespace vdl::ui {

enum class PasswordKind { Administrator, User };

inline constexpr const char* kAskExistingAdmin = "Kirjoita olemassaoleva pääkäyttäjän salasana";
inline constexpr const char* kWrongExistingAdmin = "Väärä pääkäyttäjän salasana - Yritä uudelleen";
inline constexpr const char* kConfirmFailed = "Vahvistus epäonnistui; yritä uudelleen";

// Returns true when `password` (the dialog's copy of the kind's password) was replaced.
// `admin_password` is the dialog's current administrator password (empty: none set).
bool ChangePassword(Prompter& prompter, PasswordKind kind, const std::string& admin_password,
                    std::string& password);

}  // namespace vdl::ui
