#pragma once
// The eight display-window slots of the main window, their menu items Window11..Window81
// (hidden while the slot is empty), "Uusi Näyttöikkuna..." and the windows' life across a
// restart through DISPWINS.
#include <array>
#include <functional>
#include <optional>

#include <QAction>
#include <QObject>
#include <QPointer>

#include "engine/multicam/dispwinsrecord.h"
#include "ui/multicam/tdispwin.h"
#include "ui/multicam/tdispwinoptions.h"

namespace vdl::ui {

inline constexpr const char* kDisplayWindowsFull = "Näyttöikkunoita auki jo maksimimäärä";

class DisplayWindows : public QObject {
    Q_OBJECT
  public:
    DisplayWindows(vdl::engine::tmaincontext& context, vdl::engine::twebcammanager& manager,
                   DecodedFrames& decoded, QObject* parent = nullptr);
    ~DisplayWindows() override;

    // The operator gate (false on a refused password), used by the command and by every
    // window's close.
    std::function<bool()> OperatorGate;
    // A message to the operator.
    std::function<void(const std::string&)> ShowMessage;
    // The options of a new window for a slot; the dialog unless set.
    std::function<std::optional<DisplayWindowOptions>(int slot)> AskOptions;
    // The main window's current camera, placed by a drop.
    std::function<int()> CurrentCamera;
    // The right-button menu of a window's grid.
    std::function<void(QPoint)> PopupMenu;

    // "Uusi Näyttöikkuna...".
    void NewDisplayWindow1Click();
    // A window's menu item: restored when minimised, then brought to the front.
    void Window11Click(int slot);

    // DISPWINS of the open windows; re-creating the stored ones.
    vdl::engine::DispWinsImage SaveDisplayWindows() const;
    void RestoreDisplayWindows(const vdl::engine::DispWinsImage& image);
    // The station's close: every window closes without its password.
    void CloseAll();

    // Every open window, in slot order, with its own skip counter.
    void ShowCameraFrame(const vdl::engine::CameraFrame& frame, bool current, int skip_count,
                         bool skip_current);
    void InvalidateCamera(int n);
    void InvalidateAll();

    // Slot 1..8; null while empty.
    Tdispwin* Window(int slot) const;
    QAction* MenuItem(int slot) const { return items_[static_cast<std::size_t>(slot - 1)]; }
    int OpenCount() const;

  private:
    Tdispwin* Create(int slot, const vdl::engine::DisplayWindowLayout& layout);
    void Closed(int slot);

    vdl::engine::tmaincontext& context_;
    vdl::engine::twebcammanager& manager_;
    DecodedFrames& decoded_;
    std::array<QPointer<Tdispwin>, vdl::engine::kDisplayWindowSlots> windows_;
    std::array<QAction*, vdl::engine::kDisplayWindowSlots> items_{};
};

}  // namespace vdl::ui
