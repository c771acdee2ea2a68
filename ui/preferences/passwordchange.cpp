/*
 * Runs the prompts that replace one of the two passwords in the dialog's copy. The kind picks the
 * texts, while the flow of existing password, new password and confirmation is the same for both.
 * Each way out but the last returns false and leaves the copy untouched.
 */
#include "ui/preferences/passwordchange.h"

namespace vdl::ui {

namespace {

struct Texts {
    const char* ask_new;
    const char* confirm;
    const char* changed;
};

constexpr Texts kAdminTexts{"Kirjoita uusi pääkäyttäjän salasana",
                            "Vahvista uusi pääkäyttäjän salasana",
                            "Pääkäyttäjän salasana vaihdettu OK"};
constexpr Texts kUserTexts{"Kirjoita uusi käyttäjän salasana", "Vahvista uusi käyttäjä salasana",
                           "Käyttäjäsalasanan vaihto onnistui"};

}  // namespace

bool ChangePassword(Prompter& prompter, PasswordKind kind, const std::string& admin_password,
                    std::string& password) {
    // A closed prompt answers as an empty field would.
    const auto ask = [&prompter](const char* caption) {
        return prompter.AskPassword(caption).value_or(std::string());
    };
    // With no administrator password set, the && skips the first prompt altogether.
    if (!admin_password.empty() && ask(kAskExistingAdmin) != admin_password) {
        prompter.ShowMessage(kWrongExistingAdmin, MessageKind::Error);
        return false;
    }
    const Texts& t = kind == PasswordKind::Administrator ? kAdminTexts : kUserTexts;
    const std::string first = ask(t.ask_new);
    const std::string second = ask(t.confirm);
    // Both prompts have run by now, so closing the first still brings up the second.
    if (first.empty() || second.empty()) return false;
    if (first != second) {
        prompter.ShowMessage(kConfirmFailed, MessageKind::Error);
        return false;
    }
    password = first;
    prompter.ShowMessage(t.changed, MessageKind::Information);
    return true;
}

}  // namespace vdl::ui
