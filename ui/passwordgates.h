#pragma once
// The three password gates: operator (commands), administrator (changes of settings and
// cameras) and start-up. Stored passwords are scrambled (tregconfig::ScrambleText); a typed
// password is scrambled the same way and compared exactly. The scrambled form of the last
// typed password is cached in the context until log-off, refused ones too, so the next gate
// asks again. A refusal raises VdlError("Väärä salasana").
#include <functional>

#include "engine/settings/tmaincontext.h"
#include "ui/prompter.h"

namespace vdl::ui {

inline constexpr const char* kWrongPassword = "Väärä salasana";
inline constexpr const char* kAskPassword = "Kirjoita salasana";
inline constexpr const char* kAskAdminPassword = "Kirjoita pääkäyttäjän salasana";

class PasswordGates {
  public:
    // show_logoff shows or hides the two "Kirjaudu ulos" controls.
    PasswordGates(vdl::engine::tmaincontext& context, Prompter& prompter,
                  std::function<void(bool)> show_logoff);

    void CheckOperatorPassword();
    void CheckAdminPassword();
    void CheckStartupPassword();
    void LogOffAdministrator1Click();

    // Start-up suspends the operator gate while it starts the cameras. The stored setting is
    // left alone, so a close during start-up can never save the protection switched off.
    class Suspension {
      public:
        explicit Suspension(PasswordGates& g) : g_(g) { ++g_.suspended_; }
        ~Suspension() { --g_.suspended_; }
        Suspension(const Suspension&) = delete;
        Suspension& operator=(const Suspension&) = delete;

      private:
        PasswordGates& g_;
    };
    bool OperatorGateSuspended() const { return suspended_ > 0; }

  private:
    bool CacheMatches(bool admin_only) const;
    void Ask(const char* caption);

    vdl::engine::tmaincontext& context_;
    Prompter& prompter_;
    std::function<void(bool)> show_logoff_;
    int suspended_ = 0;
};

}  // namespace vdl::ui
