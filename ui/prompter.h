#pragma once
// Every modal question, message and password prompt of the station goes through a Prompter:
// Qt dialogs in the program, a scripted fake in tests, so the whole station runs headless.
#include <optional>
#include <string>

namespace vdl::ui {

enum class MessageKind { Information, Warning, Error };
enum class Buttons { Ok, YesNo, YesNoCancel };
enum class Answer { Ok, Yes, No, Cancel };

class Prompter {
  public:
    virtual ~Prompter() = default;
    // A message with an OK button.
    virtual void ShowMessage(const std::string& text, MessageKind kind) = 0;
    // A question; closing the box answers Cancel (No for a Yes/No box).
    virtual Answer Ask(const std::string& text, MessageKind kind, Buttons buttons) = 0;
    // The masked password prompt with the caption; nullopt when it was closed without "Ok".
    virtual std::optional<std::string> AskPassword(const std::string& caption) = 0;
};

}  // namespace vdl::ui
