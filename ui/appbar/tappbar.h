#pragma once
// TAppBar: a tool window that docks to a screen edge or floats, with auto-hide, slides and
// docking by dragging. The rules live in AppBarCore; this window feeds it its moves (an
// app-driven move from the grip, a size drag from the inner side) and runs its two timers.
#include <memory>

#include <QTimer>
#include <QWidget>

#include "ui/appbar/appbarcore.h"
#include "ui/appbar/desktophostfactory.h"

namespace vdl::ui {

class TAppBar : public QWidget {
    Q_OBJECT
  public:
    // The desktop: X11 docking when the station runs on an X server, else floating only.
    explicit TAppBar(QWidget* parent = nullptr,
                     vdl::platform::Clock& clock = vdl::platform::SystemClock(),
                     const DesktopHostFactory& make_host = {});
    ~TAppBar() override;

    AppBarCore& Core() { return *core_; }
    IDesktopHost& Host() { return *host_; }
    TAppBarEdge CurrentEdge() const { return core_->CurrentEdge(); }
    // Both also start the slide they may begin and lay the window out for its edge.
    void ApplyEdge(std::uint8_t edge);
    void Reapply() { ApplyEdge(core_->CurrentEdge()); }
    void SetSlideTime(int ms);

    virtual bool LoadState();
    virtual bool SaveState();

  protected:
    // The window exists at its design place: the bar floats there until an edge is applied.
    void StartBar();
    // A drag from the grip or the empty client area moves the bar; near the inner side of a
    // docked bar (or any side of a floating one) it sizes it.
    void BeginBarDrag(const QPoint& global);
    void ContinueBarDrag(const QPoint& global);
    void EndBarDrag();
    bool BarDragging() const { return drag_ != Drag::None; }
    // The side a press at this point of the window would size, if any.
    std::optional<BarSide> SideAt(const QPoint& local) const;
    // The edge the window was just given (a subclass lays itself out again).
    virtual void EdgeApplied() {}

    void enterEvent(QEnterEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void Tick();
    void KeepSliding();

    enum class Drag { None, Move, Size };
    std::unique_ptr<IDesktopHost> host_;
    std::unique_ptr<AppBarCore> core_;
    QTimer auto_hide_timer_;
    QTimer slide_timer_;
    Drag drag_ = Drag::None;
    BarSide side_ = BarSide::Right;
    QPoint drag_from_;
    BarRect rect_from_;
};

}  // namespace vdl::ui
