#pragma once
// The text and log viewer ("Otsikkonäyttö" until first used): the lines of a file in a list
// with uniform rows (a log of millions of lines stays quick), shown modally, with "Tallenna...",
// "Kopioi", "Virkistä", "Tulosta" and "Sulje"; Escape closes it from the list and the buttons
// alike. Every line is shown as plain text.
#include <QDialog>
#include <QListView>
#include <QPrinter>
#include <functional>
#include <memory>
#include <string>

#include "ui/dialogs/textlinesmodel.h"
#include "ui/prompter.h"

namespace vdl::ui {

inline constexpr const char* kEmptyLogPrintText = "Et voi tulostaa .... Loki on tyhjä";

class Tshowtextfile final : public QDialog {
    Q_OBJECT

  public:
    Tshowtextfile(Prompter& prompter, QWidget* parent = nullptr);

    // Shows the file's lines modally (a missing or unreadable file shows an empty list); the
    // caption is the title followed by "Näyttö".
    void ShowFile(const std::string& path, const std::string& title = {});
    // The same for a text that is not a file (a camera's last reply header).
    void ShowText(const std::string& text, const std::string& title = {});

    // The steps of ShowFile without the modal loop (the viewer and the tests).
    void LoadFile(const std::string& path, const std::string& title);
    void LoadText(const std::string& text, const std::string& title);
    // The buttons.
    void SaveClick();
    void CopyClick();
    void RefreshClick();
    void PrintClick();

    QStringList Lines() const { return model_.Lines().All(); }
    const std::string& Path() const { return path_; }
    // The printer "Tulosta" prints on; by default the print dialog's choice (nothing: no print).
    std::function<std::unique_ptr<QPrinter>()> ChoosePrinter;

  private:
    void PrintOn(QPrinter& printer);

    Prompter& prompter_;
    std::string path_;
    TextLinesModel model_;
    QListView* ListBox1_ = nullptr;
};

}  // namespace vdl::ui
