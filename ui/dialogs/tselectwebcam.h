#pragma once
// "Valitse kamera": finds cameras by a text in their description or snapshot address. One
// chosen camera becomes the current one; several chosen become the marked cameras (the
// thumbnail grid's selection) and the camera order is rebuilt.
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <functional>
#include <optional>
#include <vector>

#include "ui/dialogs/webcamsearch.h"
#include "ui/prompter.h"

namespace vdl::engine {
class twebcammanager;
}

namespace vdl::ui {

inline constexpr const char* kEnterSearchText = "Anna etsittävä teksti";

class Tselectwebcam final : public QDialog {
    Q_OBJECT

  public:
    Tselectwebcam(Prompter& prompter, QWidget* parent = nullptr);

    // Shows the finder modally. The camera number (1-based) of the focused entry, 0 when
    // several were chosen (they are then the marked cameras), nothing for "Peru" or no entry.
    // order_changed runs after a choice (the main window's ComboBox1Change).
    std::optional<int> Execute(vdl::engine::twebcammanager& manager,
                               const std::function<void()>& order_changed);

    // The steps of Execute without the modal loop.
    void Fill(const vdl::engine::twebcammanager& manager);
    void SearchClick();
    std::optional<int> Accept(vdl::engine::twebcammanager& manager);

    QLineEdit& SearchField() { return *Edit1_; }
    QListWidget& List() { return *ListBox1_; }

  private:
    void ShowEntries(const std::vector<WebcamEntry>& entries);

    Prompter& prompter_;
    std::vector<WebcamFacts> cameras_;
    QLineEdit* Edit1_ = nullptr;
    QListWidget* ListBox1_ = nullptr;
};

}  // namespace vdl::ui
