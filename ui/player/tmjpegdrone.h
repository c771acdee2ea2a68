#pragma once
// A slave player window: shows another camera's recording in step with the player. It listens
// to its request flag every 2 ms and answers through its reply flag (DroneController); it is
// closed only by the player's close request, never by its close box.
#include <memory>

#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include "recordings/sync/dronecontroller.h"
#include "ui/player/framebox.h"

namespace vdl::ui {

class Tmjpegdrone final : public QWidget, private vdl::rec::DroneView {
    Q_OBJECT

  public:
    Tmjpegdrone(vdl::rec::tefnsystem& mailbox, int reply_flag, int request_flag,
                const std::string& camera_name, const std::string& record_folder,
                vdl::rec::DroneTools tools, QWidget* parent = nullptr);

    // Shows the window at (left, top) and starts listening.
    void Setup(int left, int top);
    void msgtimerTimer();
    void SetZoomMode(int mode);

    vdl::rec::DroneController& Controller() { return controller_; }
    FrameBox& Box() { return *ScrollBox1_; }
    QString Label2Text() const { return Label2_->text(); }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void ShowPicture(const QImage& picture) override;
    void SetLabel(const std::string& text) override;
    void HideWindow() override { hide(); }

    vdl::rec::DroneController controller_;
    FrameBox* ScrollBox1_;
    QLabel* Label2_;
    QLabel* MMLED1_;
    QToolButton* ToolButton5_;
    QToolButton* ToolButton9_;
    QToolButton* ToolButton10_;
    QTimer msgtimer_, resizetimer_, Timer1_;
    int zoom_mode_ = -1;
};

}  // namespace vdl::ui
