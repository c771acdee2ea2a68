#pragma once
// Every modal question, message, password prompt and choice (file, folder, list entry, font,
// colour) of the station goes through a Prompter: Qt dialogs in the program, a scripted fake in
// tests, so the whole station runs headless. Texts that come from outside (file names, camera
// answers, peers) are shown as plain text, never interpreted as markup.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vdl::ui {

enum class MessageKind { Information, Warning, Error };
enum class Buttons { Ok, YesNo, YesNoCancel };
enum class Answer { Ok, Yes, No, Cancel };

// A file to open or save. The filter is a list of "Name (*.ext *.ext2)" entries separated by
// ";;", the first one selected; an empty filter shows every file.
struct FileChoice {
    std::string title;
    std::string folder;        // where the dialog starts; empty: the last folder used
    std::string default_name;  // the proposed name (save) or the selected one (open)
    std::string filter;
};

// Font style bits, as the caption settings store them.
inline constexpr int kFontBold = 1;
inline constexpr int kFontItalic = 2;
inline constexpr int kFontUnderline = 4;
inline constexpr int kFontStrikeOut = 8;

// Colours are stored as 0x00BBGGRR (red in the low byte).
struct FontChoice {
    std::string name;
    int size = 10;  // points
    int style = 0;  // kFont* bits
    std::uint32_t colour = 0;
    bool operator==(const FontChoice&) const = default;
};

class Prompter {
  public:
    virtual ~Prompter() = default;
    // A message with an OK button.
    virtual void ShowMessage(const std::string& text, MessageKind kind) = 0;
    // A question; closing the box answers Cancel (No for a Yes/No box).
    virtual Answer Ask(const std::string& text, MessageKind kind, Buttons buttons) = 0;
    // The masked password prompt with the caption; nullopt when it was closed without "Ok".
    virtual std::optional<std::string> AskPassword(const std::string& caption) = 0;

    // The choices answer nullopt when the dialog was cancelled.
    // An existing file to open: its full path.
    virtual std::optional<std::string> ChooseOpenFile(const FileChoice& choice) = 0;
    // A file to write: its full path (the dialog asks before an existing file is overwritten).
    virtual std::optional<std::string> ChooseSaveFile(const FileChoice& choice) = 0;
    // A folder; the dialog may create one (after asking) and answers its full path.
    virtual std::optional<std::string> ChooseFolder(const std::string& title,
                                                    const std::string& start) = 0;
    // One entry of a list: its index; `current` is selected first (-1: none).
    virtual std::optional<int> ChooseFromList(const std::string& title,
                                              const std::vector<std::string>& items,
                                              int current) = 0;
    virtual std::optional<FontChoice> ChooseFont(const std::string& title,
                                                 const FontChoice& start) = 0;
    virtual std::optional<std::uint32_t> ChooseColour(const std::string& title,
                                                      std::uint32_t start) = 0;
};

}  // namespace vdl::ui
