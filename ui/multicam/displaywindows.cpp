/*
 * Manages a fixed set of display-window slots, each with a permanent menu item that is visible
 * while its window is open. New windows from the operator and stored windows from a restart both
 * go through Create, which connects the window's callbacks and fills the slot; Closed empties it
 * again. Frames and repaint requests are passed to the open windows in slot order. Slots are
 * numbered from 1, so array positions are slot - 1.
 */
#include "ui/multicam/displaywindows.h"

#include "ui/multicam/monitors.h"

namespace vdl::ui {

using vdl::engine::DisplayWindowLayout;
using vdl::engine::kDisplayWindowSlots;

DisplayWindows::DisplayWindows(vdl::engine::tmaincontext& context,
                               vdl::engine::twebcammanager& manager, DecodedFrames& decoded,
                               QObject* parent)
    : QObject(parent), context_(context), manager_(manager), decoded_(decoded) {
    for (int slot = 1; slot <= kDisplayWindowSlots; ++slot) {
        auto* item = new QAction(this);
        // The last digit is added separately because QString::arg would read "%11" as place marker
        // 11. Slot 3 gives "Window31".
        item->setObjectName(QStringLiteral("Window%1").arg(slot) + QLatin1Char('1'));
        item->setData(slot);
        item->setVisible(false);
        connect(item, &QAction::triggered, this, [this, slot] { Window11Click(slot); });
        items_[static_cast<std::size_t>(slot - 1)] = item;
    }
}

DisplayWindows::~DisplayWindows() {
    // The windows are created without a parent, so nothing else frees those still open here. An
    // empty slot gives a null pointer, which delete ignores.
    for (auto& w : windows_) delete w.data();
}

Tdispwin* DisplayWindows::Window(int slot) const {
    if (slot < 1 || slot > kDisplayWindowSlots) return nullptr;
    return windows_[static_cast<std::size_t>(slot - 1)].data();
}

int DisplayWindows::OpenCount() const {
    int n = 0;
    for (const auto& w : windows_) n += w ? 1 : 0;
    return n;
}

// Expects an empty slot in range: the pointer in windows_ is overwritten without freeing a window
// already there.
Tdispwin* DisplayWindows::Create(int slot, const DisplayWindowLayout& layout) {
    auto* window = new Tdispwin(context_, manager_, decoded_, slot, layout);
    // The callbacks look up this object's members when they are called, so a function assigned
    // after the window was created still takes effect. An unset gate lets the operator through,
    // and an unset CurrentCamera gives 0.
    window->OperatorGate = [this] { return !OperatorGate || OperatorGate(); };
    window->Closed = [this](int s) { Closed(s); };
    window->Grid().CurrentCamera = [this] { return CurrentCamera ? CurrentCamera() : 0; };
    window->Grid().PopupMenu = [this](QPoint at) {
        if (PopupMenu) PopupMenu(at);
    };
    windows_[static_cast<std::size_t>(slot - 1)] = window;
    QAction* item = MenuItem(slot);
    item->setText(QString::fromStdString(layout.name));
    item->setVisible(true);
    return window;
}

void DisplayWindows::Closed(int slot) {
    Tdispwin* window = Window(slot);
    // The slot is emptied at once, before the window is freed, so it can be reused and no more
    // frames reach the closing window.
    windows_[static_cast<std::size_t>(slot - 1)] = nullptr;
    MenuItem(slot)->setVisible(false);
    // Freed once its close event has returned.
    if (window) window->deleteLater();
}

void DisplayWindows::NewDisplayWindow1Click() {
    if (OperatorGate && !OperatorGate()) return;
    int slot = 0;
    // Takes the lowest empty slot: with 1, 2 and 4 open, the new window gets 3. A slot still at 0
    // after the loop means that all are taken.
    for (int s = 1; s <= kDisplayWindowSlots && slot == 0; ++s)
        if (!Window(s)) slot = s;
    if (slot == 0) {
        if (ShowMessage) ShowMessage(kDisplayWindowsFull);
        return;
    }
    std::optional<DisplayWindowOptions> options;
    if (AskOptions) {
        options = AskOptions(slot);
    } else {
        Tdispwinoptions dialog;
        options = dialog.AskOptions(slot);
    }
    if (!options) return;
    DisplayWindowLayout layout;
    // Cut as a QString, so the limit counts characters rather than UTF-8 bytes and a letter such
    // as "ä" is not split.
    layout.name = QString::fromStdString(options->name).left(kDisplayWindowNameMax).toStdString();
    layout.rows = vdl::engine::ClampGridSide(options->rows);
    layout.cols = vdl::engine::ClampGridSide(options->cols);
    Create(slot, layout)->show();
}

void DisplayWindows::Window11Click(int slot) {
    Tdispwin* window = Window(slot);
    if (!window) return;
    if (window->isMinimized()) window->showNormal();
    window->raise();
    window->activateWindow();
}

vdl::engine::DispWinsImage DisplayWindows::SaveDisplayWindows() const {
    // Empty slots stay empty in the record, so windows in slots 1 and 3 return to slots 1 and 3.
    vdl::engine::DisplayWindowSlots entries;
    for (int slot = 1; slot <= kDisplayWindowSlots; ++slot)
        if (Tdispwin* w = Window(slot)) entries[static_cast<std::size_t>(slot - 1)] = w->Layout();
    return vdl::engine::EncodeDisplayWindows(entries);
}

void DisplayWindows::RestoreDisplayWindows(const vdl::engine::DispWinsImage& image) {
    const auto entries = vdl::engine::DecodeDisplayWindows(image);
    for (int slot = 1; slot <= kDisplayWindowSlots; ++slot) {
        const auto& layout = entries[static_cast<std::size_t>(slot - 1)];
        if (!layout) continue;
        // A window already open in a stored slot is replaced; slots without a stored layout keep
        // theirs.
        delete Window(slot);
        Tdispwin* window = Create(slot, *layout);
        // Placement comes before the monitor move, which works out its offset from where the
        // window stands.
        window->ApplyPlacement(*layout);
        window->show();
        // A monitor that is gone leaves the window at its stored position.
        if (layout->monitor > 0 && layout->monitor < MonitorCount())
            MoveWindowToMonitor(*window, layout->monitor, false);
    }
}

void DisplayWindows::CloseAll() {
    for (int slot = 1; slot <= kDisplayWindowSlots; ++slot)
        if (Tdispwin* w = Window(slot)) w->CloseWithoutGate();
}

void DisplayWindows::ShowCameraFrame(const vdl::engine::CameraFrame& frame, bool current,
                                     int skip_count, bool skip_current) {
    for (int slot = 1; slot <= kDisplayWindowSlots; ++slot)
        if (Tdispwin* w = Window(slot))
            w->ShowCameraFrame(frame, current, skip_count, skip_current);
}

void DisplayWindows::InvalidateCamera(int n) {
    for (int slot = 1; slot <= kDisplayWindowSlots; ++slot)
        if (Tdispwin* w = Window(slot)) w->Grid().InvalidateCamera(n);
}

void DisplayWindows::InvalidateAll() {
    for (int slot = 1; slot <= kDisplayWindowSlots; ++slot)
        if (Tdispwin* w = Window(slot)) w->Grid().InvalidateAll();
}

}  // namespace vdl::ui
