#pragma once
// The "Kuva" page: the current camera's picture in the scroll box ScrollBox1 at the zoom mode,
// with its two frame bevels, the size and zoom labels, the zoom, enhancer and motion highlight
// buttons and the motion gauge. It paints live frames of the current camera, the camera's last picture and
// picture files. Main thread only.
#include <functional>
#include <optional>
#include <string>

#include <QImage>
#include <QWidget>

#include "analysis/blockmap.h"
#include "engine/camera/camerahost.h"
#include "ui/liveview/decodedframes.h"
#include "ui/liveview/livepicture.h"

class QFrame;
class QLabel;
class QScrollArea;
class QToolButton;

namespace vdl::engine {
class tmaincontext;
class twebcam;
class twebcammanager;
}  // namespace vdl::engine

namespace vdl::ui {

class LedGauge;
class TImagex;

// What the live view shows: nothing, a picture file (the camera's last picture or an opened
// file) or a live frame.
inline constexpr int kPictureNone = 0;
inline constexpr int kPictureFile = 2;
inline constexpr int kPictureLive = 5;

inline constexpr const char* kPictureFileError = "JPEG-tiedoston luonti ei onistu";
inline constexpr const char* kNothingOnDisplay = "Nothing on display";

// A picture with the full size of the frame it came from (it may be a scaled decode).
struct FramePicture {
    QImage image;
    QSize full;  // empty: the image's own size
};

class LiveView : public QWidget {
    Q_OBJECT
  public:
    LiveView(vdl::engine::tmaincontext& context, vdl::engine::twebcammanager& manager,
             QWidget* parent = nullptr);
    ~LiveView() override;

    // The operator gate the picture commands pass first; without one they always pass.
    void SetOperatorGate(std::function<bool()> gate) { gate_ = std::move(gate); }
    // False while another page of the main area is active: the picture is then hidden.
    void SetPageActive(bool active) { page_active_ = active; }

    // A live frame of the current camera. map (with its block size) frames the changed cells;
    // it is read during this call only, while the camera thread waits in the hand-off.
    void ShowFrame(const vdl::engine::CameraFrame& frame, const vdl::engine::twebcam& camera,
                   const vdl::analysis::BlockMap* map, int block_size);

    void ShowPicture(const FramePicture& picture, int kind, bool turned, bool connection_lost,
                     bool force);
    void ShowPictureMotion(const FramePicture& picture, int kind, int block_size,
                           const vdl::analysis::BlockMap& map, bool turned, bool connection_lost,
                           bool force);
    void Redisplay();
    void ClearPicture();
    // -2, -1 and 1..7; anything else is ignored.
    void SetZoom(int mode);
    int ZoomMode() const { return zoom_; }
    // Shows a JPEG file; a name not ending in ".jpg" is ignored (false). Raises VdlError
    // (kPictureFileError) when the file cannot be read or decoded.
    bool LoadPictureFile(const std::string& file_name, bool interactive);
    // The motion gauge: the level against four times the current camera's threshold.
    void MotionGauge(bool no_motion, int level);
    void SetGaugeMarksFromCamera();

    // The picture commands without their dialogs: copy the picture or its file name to the
    // clipboard, and save what is shown as a JPEG ("" + ".jpg" when the name has no extension;
    // a failed save is retried once). Saving raises VdlError(kNothingOnDisplay) when nothing
    // is shown and VdlError when both tries fail; it returns the name written.
    void CopyPicturetoClipboard1Click();
    void CopyPictureFilenametoClipboard1Click();
    std::string SaveShownPicture(const std::string& file_name);
    // ToolButton7 (the enhancer) followed: the context's switch and a redisplay.
    void ToolButton7Click();
    void SetEnhancerButton(bool on);
    // "Korosta Liike" (showmotion) is down: live frames of the current camera are painted with
    // the changed motion cells framed. Toggling it repaints what is shown.
    bool ShowMotion() const;
    // A right click on the enhancement button: the enhancement settings window opens beside it.
    std::function<void(QToolButton& button)> EnhanceSettings;

    int PictureKind() const { return kind_; }
    const std::string& CurrentPictureFile() const { return current_file_; }
    void SetCurrentPictureFile(std::string f) { current_file_ = std::move(f); }
    const FramePicture& CurrentPicture() const { return current_; }
    // The camera's current picture decoded at the scale this view shows it (its zoom and box),
    // never larger than needed, with the frame's full size: what selecting a camera and
    // zooming show. nullopt as twebcam::CurrentImage.
    std::optional<FramePicture> CameraPicture(vdl::engine::twebcam& camera,
                                              std::string* file_name = nullptr) const;
    TImagex& PictureControl() { return *image_; }
    LedGauge& Gauge() { return *gauge_; }
    QScrollArea& ScrollBox() { return *scroll_; }
    DecodedFrames& Decoded() { return decoded_; }

  private:
    void Paint(const FramePicture& picture, int kind, bool turned, bool connection_lost, bool force,
               const vdl::analysis::BlockMap* map, int block_size);
    bool Gate() const { return !gate_ || gate_(); }
    void ZoomButton(int mode);
    QSize BoxSize() const;
    void HideBevels();
    QImage PrepareCaption(QImage image, bool& turned) const;
    const vdl::engine::twebcam* CurrentCamera() const;

    vdl::engine::tmaincontext& context_;
    vdl::engine::twebcammanager& manager_;
    std::function<bool()> gate_;
    bool page_active_ = true;

    int zoom_ = -1;
    int kind_ = kPictureNone;
    std::string current_file_;
    FramePicture current_;
    DecodedFrames decoded_;

    QScrollArea* scroll_;
    QWidget* content_;
    TImagex* image_;
    QFrame* bevel8_;
    QFrame* bevel9_;
    QLabel* label43_;
    QLabel* label32_;
    QToolButton* zoom_in_;
    QToolButton* zoom_out_;
    QToolButton* enhance_;
    QToolButton* showmotion_;
    LedGauge* gauge_;
};

}  // namespace vdl::ui
