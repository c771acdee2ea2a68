#pragma once
// "MJPEG Soitin": the recording player window. File mode (PlayFile) is modal; camera mode
// (PlayCameraFile) shows the window and waits in a nested event loop, so the main window and
// the recordings browser stay usable. The logic is vdl::rec::PlayerController; this
// window builds the controls, shows the pictures and asks the operator.
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include <QAction>
#include <QDialog>
#include <QEventLoop>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

#include "recordings/player/playercontroller.h"
#include "recordings/recordingplayer.h"
#include "recordings/sync/slavemaster.h"
#include "ui/player/framebox.h"
#include "ui/player/tmjpegdrone.h"
#include "ui/player/playertools.h"
#include "ui/prompter.h"
#include "ui/tgetperiod.h"
#include "ui/timageproc.h"
#include "ui/tprogress.h"

namespace vdl::ui {

class Tmjpegplayer final : public QDialog,
                           public vdl::rec::RecordingPlayer,
                           private vdl::rec::PlayerView {
    Q_OBJECT

  public:
    Tmjpegplayer(PlayerStation station, Prompter& prompter, QWidget* parent = nullptr);
    ~Tmjpegplayer() override;

    // The station's printer and AVI writer; while one is empty its menu command is disabled.
    vdl::rec::PrintPictureHook PrintPicture;
    vdl::rec::ExportAviHook ExportAvi;
    // The main window's caption dialog ("Tekstit kuvissa..."); disabled while empty.
    std::function<void()> CaptionsDialog;
    // The AVI frame rate of the settings (already held to 1..50).
    std::function<int()> AviFrameRate;

    void SetBrowser(vdl::rec::RecordingBrowser* browser);
    // The station's mailbox and its slave channels: slaves can be added from now on.
    // The enhancement settings window ("Kuvan parannus"), opened by a right click on the
    // enhancement button; null: the button only turns the enhancement on and off.
    void SetImageProc(Timageproc* window) { imageproc_ = window; }
    void SetMailbox(vdl::rec::tefnsystem& mailbox,
                    const vdl::rec::ReaderChannels& channels);
    // "Lisää valittu kamera": the main window's current camera as a slave.
    void AddSelectedCamera1Click();
    vdl::rec::SlaveMaster* Slaves() { return slaves_.get(); }
    Tmjpegdrone* Drone(int place) { return drones_[static_cast<std::size_t>(place - 1)]; }

    // ---- RecordingPlayer --------------------------------------------------------------
    void PlayFile(const std::string& path) override { PlayFile(path, false, false, 0); }
    void PlayCameraFile(const std::string& path, bool autoplay, int browser_index, int camera,
                        bool flip, double start_time) override;
    void PlayFile(const std::string& path, bool autoplay, bool flip, double start_time);

    // Ends an open player (its loop, reader and slaves) before the station frees anything;
    // work in hand (an AVI conversion, a JPEG extraction) is cancelled as by "Peru" and the
    // reader closes when it has ended.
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

    vdl::rec::PlayerController& Controller() { return controller_; }
    Tprogress& Progress() { return *progress_; }
    Tgetperiod& GetPeriod() { return *getperiod_; }
    // The picture on show as displayed (scaled, turned, enhanced, captioned).
    const QImage& Displayed() const { return ScrollBox1_->Displayed(); }
    int ZoomMode() const { return zoom_mode_; }
    FrameBox& Box() { return *ScrollBox1_; }
    // A command handler in the station's way: a failure is shown to the operator.
    void Run(const std::function<void()>& command);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

  private:
    void ShowEnhanceSettings();
    void DetachEnhanceSettings();
    QPointer<Timageproc> imageproc_;
    bool imageproc_attached_ = false;

    // ---- PlayerView --------------------------------------------------------------------
    void ShowPicture(const QImage& picture) override;
    void SetPosition(int percent) override;
    void SetTimeText(const std::string& text) override;
    void SetPlayDown(bool down) override;
    void SetSpeed(int interval_ms, const std::string& hint) override;
    void SetTimer(vdl::rec::PlayerTimer timer, bool on) override;
    void SetCaption(const std::string& caption) override;
    void ShowMessage(const std::string& text) override;

    QToolButton* Button(const char* name, const QString& text, const QString& hint,
                        bool checkable = false);
    void BuildControls();
    void UpdateCommands();
    // Runs work that reads the recording between served events (the AVI conversion, the JPEG
    // extraction): meanwhile the controls that would move the reader or start another such
    // work are disabled. Refused with the controller's busy message while one runs.
    void RunReaderWork(const std::function<void()>& work);
    void ConvertToAvi();
    void SetModalResult();

    PlayerStation station_;
    Prompter& prompter_;
    vdl::rec::PlayerController controller_;
    Tprogress* progress_;
    Tgetperiod* getperiod_;
    FrameBox* ScrollBox1_ = nullptr;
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
    QAction* ExtractIndividualJPEGs1_ = nullptr;
    std::vector<QWidget*> reader_controls_;
    QAction* Captions1_ = nullptr;
    QAction* AddSelectedCamera1_ = nullptr;
    std::unique_ptr<vdl::rec::SlaveMaster> slaves_;
    std::array<Tmjpegdrone*, 4> drones_{};
    QTimer slidetimer_, nexttimer_, prevtimer_, kickofftimer_, resizetimer_, Timer1_;
    int zoom_mode_ = -1;
    bool modal_result_ = false;
    bool in_exec_ = false;
    bool in_work_ = false;
    QEventLoop* camera_loop_ = nullptr;
    vdl::rec::RecordingBrowser* browser_ = nullptr;
};

}  // namespace vdl::ui
