#pragma once
// The recording player's logic without widgets: the open recording, stepping, the playback
// tick, the position slider, the speed, the walk through the recordings browser hour by hour,
// picture building (enhance, turn, caption), JPEG extraction and the frames of the AVI
// conversion. The window (ui/tmjpegplayer) owns one and forwards its controls' events here.
//
// Everything runs on the main thread. Reader failures (the reader link of encoded-video files)
// reach the caller as exceptions, except in the playback tick, which stops playback and shows
// the failure once.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QImage>

#include "recordings/format/tmjpgfilereader.h"
#include "recordings/player/playerview.h"
#include "recordings/recordingbrowser.h"
#include "recordings/sync/slavesync.h"

namespace vdl::rec {

inline constexpr const char* kErrorOpeningFile = "Error opening file";
inline constexpr const char* kEmptyFileMessage = "Tiedosto on tyhjä";
inline constexpr const char* kEndOfFileText = "End of file";
inline constexpr const char* kAlreadyLastFile = "Näyttää jo valmiiksi viimeistä tiedostoa";
inline constexpr const char* kSameFileMessage = "Tallenne on auki: valitse toinen tiedosto";
inline constexpr const char* kAlreadyFirstFile = "Näyttää jo valmiiksi ensimmäistä tiedostoa";
inline constexpr const char* kPlayerBusy = "Edellinen toiminto on vielä kesken";

// What the player uses from the layers above it; every member may be empty.
struct PlayerTools {
    // Opens a recording: null after "Unknown File Type", throws when it cannot be opened.
    std::function<std::unique_ptr<rec::tmjpgfilereader>(const std::string& path)> open_reader;
    // Draws the caption for the frame time into the picture; empty while captions are off.
    std::function<bool()> captions_on;
    std::function<void(QImage& picture, double frame_time)> draw_caption;
    std::function<void(QImage& picture, int clip, int blend)> auto_levels;
    std::function<QImage(const QImage&)> rotate180;
    // Camera mode: the main window's current camera and the command that makes one current.
    std::function<int()> current_camera;
    std::function<void(int camera)> select_camera;
};

// One frame of the AVI conversion: returns false (end) when there is no further frame.
using AviFrameSource = std::function<bool(int frame_number, QImage& bitmap)>;
// The station's AVI writer as the player calls it: frames from next_frame until it answers
// false, progress after each, at frame_rate per second, each frame of the bitmap's size.
// Throws on failure (a write error included).
using ExportAviHook = std::function<void(const AviFrameSource& next_frame,
                                         const std::function<void()>& progress, int frame_rate,
                                         QImage& bitmap)>;
// The station's printer: one JPEG picture, with the screen's colour depth in bits per pixel.
using PrintPictureHook =
    std::function<void(const std::vector<std::uint8_t>& jpeg, int colour_depth)>;

// "Ruudun aika" followed by the short time, two blanks and the short date.
std::string FrameTimeText(double time);
// Name of the n-th extracted picture: stem + "-" + at least five digits + ".jpg".
std::string ExtractedName(const std::string& stem, int number);

class PlayerController {
  public:
    PlayerController(PlayerView& view, PlayerTools tools);
    ~PlayerController();

    // Work that reads the open recording while the window's events are served between its
    // steps (the AVI conversion, the JPEG extraction). While it runs, what would move or close
    // its reader does nothing: stepping, playback, the position slider, the file walk,
    // redrawing and opening another recording; a second such work is refused with
    // kPlayerBusy. The end of the player asked for meanwhile stops the work at its next step
    // (as "Peru" does) and closes the reader when the work has ended.
    class Work {
      public:
        // Throws VdlError (kPlayerBusy) while another work runs.
        explicit Work(PlayerController& controller);
        ~Work();
        Work(const Work&) = delete;
        Work& operator=(const Work&) = delete;

      private:
        PlayerController& c_;
    };
    bool Working() const { return working_; }

    void SetBrowser(RecordingBrowser* browser) { browser_ = browser; }
    void SetSlaves(SlaveSync* slaves) { slaves_ = slaves; }

    // Opening: file mode. Closes whatever was open first (reader and slaves).
    void PlayFile(const std::string& path, bool autoplay, bool flip, double start_time);
    // Camera mode: false (nothing done) while camera mode is already on.
    bool PlayCameraFile(const std::string& path, bool autoplay, int browser_index, int camera,
                        const std::string& camera_name, bool flip, double start_time);
    // The end of either mode: stops playback, closes the reader and the slaves (once the work
    // in hand has ended).
    void FinishPlayback();

    void SkipToTime(double t);
    void nextbtnClick();
    void prevbtnClick();
    void firstbtnClick() { nextbtnClick(); }
    void playbtnClick();
    void stopbtnClick();
    void slidetimerTimer();
    void MMSlider1Change(int position);
    void psliderTrack() { tracking_ = true; }
    void psliderTrackEnd(int position);
    void SpeedButton1Click() { ChangeFile(false); }
    void SpeedButton2Click() { ChangeFile(true); }
    void nexttimerTimer() { FileTimer(true); }
    void prevtimerTimer() { FileTimer(false); }
    void kickofftimerTimer();
    void SetFlip(bool on);
    void SetEnhance(bool on);
    void RedrawCurrentFrame();
    void SyncSlavesToTime();
    void StepEarliest();

    // Copies the open recording whole to target; a target without extension gets the open
    // file's. Throws VdlError for the open file itself and when the copy fails.
    void SaveRecordingAs(const std::string& target);
    // Extraction of single JPEG files into the folder, from 1 % of the file on.
    // Runs as a Work of its own.
    void ExtractJpegs(const std::string& folder, ProgressSink& progress);
    // The AVI conversion's first step: from 1 %, the size of the first frame and the default
    // period (its full hour). False with "Tiedosto on tyhjä" when the file has no frame.
    bool PrepareAvi(QSize& size, double& start, double& end);
    // One frame of the AVI conversion in [start, end] (time-0 frames always kept).
    bool AviNextFrame(int frame_number, QImage& bitmap, ProgressSink& progress);
    void SetAviPeriod(double start, double end) { avi_start_ = start, avi_end_ = end; }

    // The picture as ShowFrame draws it: enhanced, turned, captioned.
    QImage BuildPicture(const QImage& frame, double time) const;

    bool Playing() const { return playing_; }
    bool CameraMode() const { return camera_mode_; }
    bool HasReader() const { return reader_ != nullptr; }
    bool ChangingFile() const { return changing_file_; }
    bool CanWalk() const { return camera_mode_ && browser_ != nullptr; }
    bool Flip() const { return flip_; }
    int Camera() const { return camera_; }
    int BrowserIndex() const { return browser_index_; }
    const std::string& PlayedFile() const { return played_file_; }
    double CurrentTime() const { return current_time_; }
    double NextTime() const { return next_time_; }
    int Interval() const { return interval_; }
    int& ClipValue() { return clip_; }
    int& BlendValue() { return blend_; }
    rec::tmjpgfilereader* Reader() { return reader_.get(); }
    int Percent() { return reader_ ? reader_->GetPercent() : 0; }

  private:
    // Marks the reader as held for a wait on the slaves (which serves the window's events);
    // inside other work it changes nothing.
    struct Hold {
        explicit Hold(PlayerController& controller);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        PlayerController& c;
        bool outer;
    };

    void Open(const std::string& path, bool autoplay, bool flip, double start_time,
              bool show_first);
    void OpenReader();
    void CloseReader();
    // One frame decoded (a null image for a damaged picture); none at the end.
    std::optional<QImage> ReadPicture(double& time);
    std::optional<QImage> ReadWithRetry(double& time);
    void ShowFrame(const QImage& frame);
    void UpdatePositionDisplay();
    void Step(bool back);
    void StopPlayback();
    void ChangeFile(bool next);
    void FileTimer(bool next);

    PlayerView& view_;
    PlayerTools tools_;
    RecordingBrowser* browser_ = nullptr;
    SlaveSync* slaves_ = nullptr;

    bool playing_ = false;
    bool changing_file_ = false;
    bool enhance_ = false;
    bool was_playing_ = false;
    bool flip_ = false;
    int clip_ = 0;
    int blend_ = 0;
    std::unique_ptr<rec::tmjpgfilereader> reader_;
    bool encoded_ = false;  // an encoded-video file: frames come decoded from the reader
    std::string played_file_;
    bool tracking_ = false;
    double avi_time_ = 0;
    double current_time_ = 0;
    double next_time_ = 0;
    std::optional<QImage> prepared_;
    double avi_start_ = 0;
    double avi_end_ = 0;
    bool camera_mode_ = false;
    int camera_ = 0;
    int browser_index_ = 0;
    int interval_ = 150;
    int slider_position_ = 20;
    bool working_ = false;
    bool finish_pending_ = false;
};

}  // namespace vdl::rec
