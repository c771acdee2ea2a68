#pragma once
// The page "Tallenteet" (TabSheet12) of the main window: the recordings grid DrawGrid12 with
// "Virkistä", "Etsi", "Pikkukuvat pois", "Lajittele uusin ensin" and the grid's menu. Its
// commands are RecordingsCommands; the search and the properties window plug in through
// hooks, and an empty hook hides its button or menu entry.
#include <functional>
#include <string>

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QWidget>

#include "recordings/browser/tdiskthumbmanager.h"
#include "ui/browser/drawgrid12.h"
#include "ui/browser/recordingscommands.h"

namespace vdl::ui {

class RecordingsTab final : public QWidget {
    Q_OBJECT

  public:
    // run: the command boundary (shows a command's error); gate: the operator gate (false:
    // refused).
    RecordingsTab(vdl::rec::tdiskthumbmanager& browser, RecordingsCommands& commands,
                  std::function<void(const std::function<void()>&)> run, std::function<bool()> gate,
                  QWidget* parent = nullptr);

    // The page became the visible one: lay the grid out, focus it, load thumbnails unless
    // "Pikkukuvat pois" is checked, and list again. Leaving it stops the loading.
    void Activate();
    void Deactivate();

    // The time-line search ("Etsi") and the properties window of a file; set before use.
    void SetSearch(std::function<void()> search);
    void SetProperties(std::function<void(const std::string& path)> properties);

    // The two boxes as stored (start-up) and for storing (close).
    void SetBoxes(bool thumbnails_off, bool newest_first);
    bool ThumbnailsOff() const { return diskmanthumbsoff_->isChecked(); }
    bool NewestFirst() const { return sortnewfirst_->isChecked(); }

    DrawGrid12& Grid() { return *grid_; }
    QMenu& GridMenu() { return *menu_; }
    QPushButton& BitBtn19() { return *refresh_; }
    QPushButton& BitBtn1() { return *search_button_; }
    QCheckBox& diskmanthumbsoff() { return *diskmanthumbsoff_; }
    QCheckBox& sortnewfirst() { return *sortnewfirst_; }
    std::function<void()> Search() const { return search_; }

  private:
    QAction* MenuCommand(const char* name, const QString& text, const std::function<void()>& command);

    vdl::rec::tdiskthumbmanager& browser_;
    RecordingsCommands& commands_;
    std::function<void(const std::function<void()>&)> run_;
    std::function<bool()> gate_;
    std::function<void()> search_;
    std::function<void(const std::string&)> properties_;
    DrawGrid12* grid_;
    QMenu* menu_;
    QPushButton* refresh_;
    QPushButton* search_button_;
    QCheckBox* diskmanthumbsoff_;
    QCheckBox* sortnewfirst_;
    QAction* properties_action_ = nullptr;
};

}  // namespace vdl::ui
