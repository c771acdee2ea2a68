#pragma once
// The program's prompter: Qt message boxes and a masked password prompt, parented to the main
// window when there is one.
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

  private:
    QPointer<QWidget> parent_;
};

}  // namespace vdl::ui
