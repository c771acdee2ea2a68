#pragma once
// The camera thumbnail grid DrawGrid11: one cell per camera in grid order, and the choice of
// the current camera (SelectCamera, UpdateCameraForms) that the rest of the window calls.
// Main thread only.
#include <functional>
#include <optional>
#include <string>

#include <QPoint>

#include "ui/grid/cameraselection.h"
#include "ui/grid/managergridcameras.h"
#include "ui/grid/tdrawgrid1.h"

namespace vdl::alarms {
class Tmotionsettings;
}
namespace vdl::engine {
class tmaincontext;
class twebcammanager;
}  // namespace vdl::engine

namespace vdl::ui {

class LiveView;
class StatusPanel;

inline constexpr const char* kNoCameras = "Määritettyjä kameroita ei ole";
inline constexpr const char* kNoCamerasCreate =
    "Määritettyjä kameroita ei ole. Haluaisitko luoda sellaisen nyt?";
inline constexpr const char* kCameraNotShown =
    "Kyseinen kamera ei ole näytöllä. Valitse \"Kaikki kamerat\" ja yritä uudelleen.";

class CameraGrid : public TDrawGrid1 {
    Q_OBJECT
  public:
    CameraGrid(vdl::engine::tmaincontext& context, vdl::engine::twebcammanager& manager,
               QWidget* parent = nullptr);

    // What the grid reaches in the window; each may be left unset.
    void SetOperatorGate(std::function<bool()> gate) { gate_ = std::move(gate); }
    void SetLiveView(LiveView* view) { live_ = view; }
    void SetStatusPanel(StatusPanel* panel) { status_ = panel; }
    void SetMotionSettings(const vdl::alarms::Tmotionsettings* settings) { motion_ = settings; }
    // The grid's menu (thumbpopup) at a global position.
    std::function<void(QPoint)> PopupMenu;
    // A message box and a yes/no question (the window's prompter).
    std::function<void(const std::string&)> ShowMessage;
    std::function<bool(const std::string&)> AskYesNo;
    // The new-camera command, offered when there are no cameras.
    std::function<void()> NewCamera;
    // Runs after a thumbnail size was chosen (the window starts its resize timer).
    std::function<void()> StartResizeTimer;
    // The end of UpdateCameraForms: the windows that follow the current camera refresh.
    std::function<void()> CameraFormsUpdated;
    // Step 6 of selecting a camera: the recordings browser opens the camera's record folder.
    std::function<void(const std::string& folder)> OpenRecordFolder;

    // ---- Current camera -----------------------------------------------------------------
    void SelectCamera(int n);
    void UpdateCameraForms(int n);
    void UpdateStatusPanel();
    void InvalidateThumbnail(int n);
    void SizeThumbnailRows();
    void RebuildCameraOrder();
    // Columns for the grid's width (resize timer): as many as fit, leaving room for the scroll
    // bar when not every camera is visible; at least 1.
    void FitColumns();

    // ---- Commands -----------------------------------------------------------------------
    void SelectAll1Click();
    void SelectNone1Click();
    void InvertSelection1Click();
    void StatusLEDs1Click();
    void WebcamHints1Click();
    bool StatusLEDs() const { return leds_; }
    bool WebcamHints() const { return hints_; }
    void SetStatusLEDs(bool on);
    void SetWebcamHints(bool on) { hints_ = on; }
    // The camera search's outcome: a camera, or accepted without one (nullopt: show all).
    void SelectWebcamResult(std::optional<int> camera);
    // "Etsi kamera...": false when there are no cameras (the message is shown).
    bool SelectWebcam1Click();
    void ComboBox1Change();
    // The chosen thumbnail size; with no cameras it offers to create one instead.
    bool SelectThumbnailSize1Click();
    void ApplyThumbnailSize(int width, int height);

    // The hint for a viewport point; empty for no hint.
    std::string ShowGridHint(QPoint point) const;
    // The camera in a cell, -1 when none.
    int CameraAt(int col, int row) const;

    CameraSelection& Selection() { return selection_; }

  signals:
    // A camera's cell was invalidated (a new thumbnail, a mark, a state change).
    void ThumbnailInvalidated(int camera);

  protected:
    void DrawCell(QPainter& painter, int col, int row, const QRect& rect) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;

  private:
    bool Gate() const { return !gate_ || gate_(); }
    void InvalidateAll(const std::vector<int>& cameras);
    void Select(int n);
    bool HasCell(int n) const;

    vdl::engine::tmaincontext& context_;
    vdl::engine::twebcammanager& manager_;
    ManagerGridCameras cameras_;
    CameraSelection selection_;
    std::function<bool()> gate_;
    LiveView* live_ = nullptr;
    StatusPanel* status_ = nullptr;
    const vdl::alarms::Tmotionsettings* motion_ = nullptr;
    bool leds_ = true;
    bool hints_ = true;
    std::optional<QPoint> drag_from_;
};

}  // namespace vdl::ui
