#pragma once
// The prompter of tests: answers from a script, in order, and records every prompt it was
// shown. A prompt the script does not cover fails the test (and answers Cancel / nothing).
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "ui/prompter.h"

namespace vdl::testing {

class ScriptedPrompter final : public vdl::ui::Prompter {
  public:
    struct Shown {
        // "message", "ask", "password", or a choice: "open", "save", "folder", "list",
        // "font", "colour"
        std::string kind;
        std::string text;  // the message, question, caption or the choice's title
    };

    // Script entries, consumed in order by the prompts that need an answer.
    void AnswerNext(vdl::ui::Answer a) { answers_.push_back(a); }
    // nullopt: the prompt is closed without "Ok".
    void TypeNext(std::optional<std::string> password) {
        passwords_.push_back(std::move(password));
    }

    // The next file, folder or list choice; nullopt: the dialog is cancelled. File and folder
    // choices take a path, list choices an index.
    void ChoosePathNext(std::optional<std::string> path) { paths_.push_back(std::move(path)); }
    void ChooseIndexNext(std::optional<int> index) { indexes_.push_back(index); }
    void ChooseFontNext(std::optional<vdl::ui::FontChoice> font) { fonts_.push_back(font); }
    void ChooseColourNext(std::optional<std::uint32_t> colour) { colours_.push_back(colour); }

    void ShowMessage(const std::string& text, vdl::ui::MessageKind kind) override;
    vdl::ui::Answer Ask(const std::string& text, vdl::ui::MessageKind kind,
                        vdl::ui::Buttons buttons) override;
    std::optional<std::string> AskPassword(const std::string& caption) override;
    std::optional<std::string> ChooseOpenFile(const vdl::ui::FileChoice& choice) override;
    std::optional<std::string> ChooseSaveFile(const vdl::ui::FileChoice& choice) override;
    std::optional<std::string> ChooseFolder(const std::string& title,
                                            const std::string& start) override;
    std::optional<int> ChooseFromList(const std::string& title,
                                      const std::vector<std::string>& items,
                                      int current) override;
    std::optional<vdl::ui::FontChoice> ChooseFont(const std::string& title,
                                                  const vdl::ui::FontChoice& start) override;
    std::optional<std::uint32_t> ChooseColour(const std::string& title,
                                              std::uint32_t start) override;

    // What the last file choice offered, and the last list's entries.
    const vdl::ui::FileChoice& LastFileChoice() const { return last_file_; }
    const std::vector<std::string>& LastList() const { return last_list_; }

    const std::vector<Shown>& History() const { return history_; }
    std::vector<std::string> Texts(const std::string& kind) const;
    int Count(const std::string& kind) const { return static_cast<int>(Texts(kind).size()); }
    bool ScriptUsedUp() const {
        return answers_.empty() && passwords_.empty() && paths_.empty() && indexes_.empty() &&
               fonts_.empty() && colours_.empty();
    }
    void Clear() { history_.clear(); }

  private:
    std::deque<vdl::ui::Answer> answers_;
    std::deque<std::optional<std::string>> passwords_;
    std::deque<std::optional<std::string>> paths_;
    std::deque<std::optional<int>> indexes_;
    std::deque<std::optional<vdl::ui::FontChoice>> fonts_;
    std::deque<std::optional<std::uint32_t>> colours_;
    vdl::ui::FileChoice last_file_;
    std::vector<std::string> last_list_;
    std::vector<Shown> history_;
};

}  // namespace vdl::testing
