#pragma once
// The program's prompter: Qt message boxes, a masked password prompt and Qt's file, folder,
// list, font and colour dialogs. Each belongs to the window the operator acts in (the player,
// a dialog, the main window; ui/dialogowner.h), the main window when none of the station's
// windows is active. Messages are plain text.
#include <QPointer>
#include <QWidget>

#include "ui/prompter.h"

namespace vdl::ui {

class QtPrompter final : public Prompter {
  public:
    void SetParent(QWidget* parent) { parent_ = parent; }
    void ShowMessage(const std::string& text, MessageKind kind) override;
    Answer Ask(const std::string& text, MessageKind kind, Buttons buttons) override;
    std::optional<std::string> AskPassword(const std::string& caption) override;
    std::optional<std::string> ChooseOpenFile(const FileChoice& choice) override;
    std::optional<std::string> ChooseSaveFile(const FileChoice& choice) override;
    std::optional<std::string> ChooseFolder(const std::string& title,
                                            const std::string& start) override;
    std::optional<int> ChooseFromList(const std::string& title,
                                      const std::vector<std::string>& items,
                                      int current) override;
    std::optional<FontChoice> ChooseFont(const std::string& title,
                                         const FontChoice& start) override;
    std::optional<std::uint32_t> ChooseColour(const std::string& title,
                                              std::uint32_t start) override;

  private:
    QWidget* Owner() const;
    QPointer<QWidget> parent_;
};

}  // namespace vdl::ui
