#pragma once
// "MJPEG Soitin": the recording player window. File mode (PlayFile) is modal; camera mode
// (PlayCameraFile) shows the window and waits in a nested event loop, so the main window and
// the recordings browser stay usable. The logic is vdl::recordings::PlayerController; this
// window builds the controls, shows the pictures and asks the operator.
#include <functional>
#include <memory>
#include <vector>

#include <QAction>
#include <QDialog>
#include <QEventLoop>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

#include "recordings/playercontroller.h"
#include "recordings/recordingplayer.h"
#include "ui/player/playertools.h"
#include "ui/prompter.h"
#include "ui/tgetperiod.h"
#include "ui/tprogress.h"

namespace vdl::ui {

class Tmjpegplayer final : public QDialog,
                           public vdl::recordings::RecordingPlayer,
                           private vdl::recordings::PlayerView {
    Q_OBJECT

  public:
    Tmjpegplayer(PlayerStation station, Prompter& prompter, QWidget* parent = nullptr);
    ~Tmjpegplayer() override;

    // The station's printer and AVI writer; while one is empty its menu command is disabled.
    vdl::recordings::PrintPictureHook PrintPicture;
    vdl::recordings::ExportAviHook ExportAvi;
    // The main window's caption dialog ("Tekstit kuvissa..."); disabled while empty.
    std::function<void()> CaptionsDialog;
    // "Lisää valittu kamera": adds the main window's current camera as a slave.
    std::function<void()> AddSelectedCamera;
    // The AVI frame rate of the settings (already held to 1..50).
    std::function<int()> AviFrameRate;

    void SetBrowser(vdl::recordings::RecordingBrowser* browser);
    void SetSlaves(vdl::recordings::SlaveSync* slaves) { controller_.SetSlaves(slaves); }

    // ---- RecordingPlayer --------------------------------------------------------------
    void PlayFile(const std::string& path) override { PlayFile(path, false, false, 0); }
    void PlayCameraFile(const std::string& path, bool autoplay, int browser_index, int camera,
                        bool flip, double start_time) override;
    void PlayFile(const std::string& path, bool autoplay, bool flip, double start_time);

    // Ends an open player (its loop, reader and slaves) before the station frees anything.
    void EndPlayer();

    // Menu and button handlers.
    void Savecurrentframe1Click();
    void Copypicturetoclipboard1Click();
    void PrintCurrentFrame1Click();
    void SaveMJPEGas1Click();
    void ExtractIndividualJPEGs1Click();
    void ConvertMJPEGtoAVI1Click();
    void Captions1Click();
    void Exit1Click();
    void SetZoomMode(int mode);

    vdl::recordings::PlayerController& Controller() { return controller_; }
    Tprogress& Progress() { return *progress_; }
    Tgetperiod& GetPeriod() { return *getperiod_; }
    // The picture on show as displayed (scaled, turned, enhanced, captioned).
    const QImage& Displayed() const { return displayed_; }
    int ZoomMode() const { return zoom_mode_; }
    QRect ImageGeometry() const;
    bool BevelsVisible() const;
    QRect Bevel8Geometry() const;
    QRect Bevel9Geometry() const;
    QSize BoxSize() const;
    // A command handler in the station's way: a failure is shown to the operator.
    void Run(const std::function<void()>& command);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void reject() override;

  private:
    // ---- PlayerView --------------------------------------------------------------------
    void ShowPicture(const QImage& picture) override;
    void SetPosition(int percent) override;
    void SetTimeText(const std::string& text) override;
    void SetPlayDown(bool down) override;
    void SetSpeed(int interval_ms, const std::string& hint) override;
    void SetTimer(vdl::recordings::PlayerTimer timer, bool on) override;
    void SetCaption(const std::string& caption) override;
    void ShowMessage(const std::string& text) override;

    QToolButton* Button(const char* name, const QString& text, const QString& hint,
                        bool checkable = false);
    void BuildControls();
    void UpdateCommands();
    void SetModalResult();

    PlayerStation station_;
    Prompter& prompter_;
    vdl::recordings::PlayerController controller_;
    Tprogress* progress_;
    Tgetperiod* getperiod_;
    QScrollArea* ScrollBox1_ = nullptr;
    QWidget* canvas_ = nullptr;
    QLabel* Image1_ = nullptr;
    QFrame* Bevel8_ = nullptr;
    QFrame* Bevel9_ = nullptr;
    QSlider* pslider_ = nullptr;
    QSlider* MMSlider1_ = nullptr;
    QLabel* ftlabel_ = nullptr;
    QLabel* MMLED1_ = nullptr;
    QToolButton* playbtn_ = nullptr;
    QToolButton* flipbtn_ = nullptr;
    QToolButton* ToolButton2_ = nullptr;
    QToolButton* ToolButton5_ = nullptr;
    QToolButton* ToolButton9_ = nullptr;
    QToolButton* ToolButton10_ = nullptr;
    QToolButton* SpeedButton1_ = nullptr;
    QToolButton* SpeedButton2_ = nullptr;
    QAction* PrintCurrentFrame1_ = nullptr;
    QAction* ConvertMJPEGtoAVI1_ = nullptr;
    QAction* Captions1_ = nullptr;
    QTimer slidetimer_, nexttimer_, prevtimer_, kickofftimer_, resizetimer_, Timer1_;
    QImage displayed_;
    int zoom_mode_ = -1;
    bool laid_out_ = false;
    bool modal_result_ = false;
    bool in_exec_ = false;
    QEventLoop* camera_loop_ = nullptr;
    vdl::recordings::RecordingBrowser* browser_ = nullptr;
};

}  // namespace vdl::ui
