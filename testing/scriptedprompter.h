#pragma once
// The prompter of tests: answers from a script, in order, and records every prompt it was
// shown. A prompt the script does not cover fails the test (and answers Cancel / nothing).
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "ui/prompter.h"

namespace vdl::testing {

class ScriptedPrompter final : public vdl::ui::Prompter {
  public:
    struct Shown {
        std::string kind;  // "message", "ask" or "password"
        std::string text;  // the message, question or caption
    };

    // Script entries, consumed in order by the prompts that need an answer.
    void AnswerNext(vdl::ui::Answer a) { answers_.push_back(a); }
    // nullopt: the prompt is closed without "Ok".
    void TypeNext(std::optional<std::string> password) {
        passwords_.push_back(std::move(password));
    }

    void ShowMessage(const std::string& text, vdl::ui::MessageKind kind) override;
    vdl::ui::Answer Ask(const std::string& text, vdl::ui::MessageKind kind,
                        vdl::ui::Buttons buttons) override;
    std::optional<std::string> AskPassword(const std::string& caption) override;

    const std::vector<Shown>& History() const { return history_; }
    std::vector<std::string> Texts(const std::string& kind) const;
    int Count(const std::string& kind) const { return static_cast<int>(Texts(kind).size()); }
    bool ScriptUsedUp() const { return answers_.empty() && passwords_.empty(); }
    void Clear() { history_.clear(); }

  private:
    std::deque<vdl::ui::Answer> answers_;
    std::deque<std::optional<std::string>> passwords_;
    std::vector<Shown> history_;
};

}  // namespace vdl::testing
