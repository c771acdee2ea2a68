#pragma once
// A slave player's logic without widgets: it answers the player's requests from the mailbox
// (seek to a time, show the next frame, close) on the motion-JPEG hour file of its camera for
// the requested time. The window (ui/tmjpegdrone) polls through msgtimerTimer.
//
// Every request is answered, whatever fails on the way (a file that cannot be read: status 6,
// time 0), so the player never waits on a slave that gave up.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QImage>

#include "recordings/format/tmjpgfilereader.h"
#include "recordings/sync/tefnsystem.h"

namespace vdl::rec {

inline constexpr const char* kNoRecordingsAtTime =
    "Valittuna aikana tällä kameralla ei ole talletuksia";
inline constexpr const char* kSearchingFrame = "Etsitään ruutua...";
inline constexpr const char* kFrameNotFound = "Ruutua ei löydy";

class DroneView {
  public:
    virtual ~DroneView() = default;
    virtual void ShowPicture(const QImage& picture) = 0;
    virtual void SetLabel(const std::string& text) = 0;
    virtual void HideWindow() = 0;
};

struct DroneTools {
    // Opens the motion-JPEG reader on a file (MjpgFileReader when empty); may throw.
    std::function<std::unique_ptr<rec::tmjpgfilereader>(const std::string&)> open_reader;
    std::function<void(QImage& picture, double time)> draw_caption;  // the slave's camera's
    std::function<QImage(const QImage&)> rotate180;
};

class DroneController {
  public:
    // record_folder: the camera's data folder, where its hour files lie.
    DroneController(DroneView& view, tefnsystem& mailbox, int reply_flag, int request_flag,
                    std::string record_folder, DroneTools tools = {});

    // One poll: handles a request when its flag is set. False once closed (no more polls).
    bool msgtimerTimer();
    void HandleMessage();
    void SeekToTime(tefnmsgrec& r);
    bool LocateTime(double t, tefnmsgrec& r);
    void ScanToTime(double t, tefnmsgrec& r);
    void ShowNextFrame(tefnmsgrec& r);
    void RedrawFrame();
    void SetFlip(bool on) { flip_ = on; }

    bool Closed() const { return closed_; }
    const std::string& PlayedFile() const { return played_file_; }
    double PreparedTime() const { return prepared_time_; }
    bool HasPrepared() const { return prepared_.has_value(); }
    int Probes() const { return probes_; }

  private:
    std::optional<rec::JpegPicture> ReadWithRetry(double& time);
    void ShowFrame();

    DroneView& view_;
    tefnsystem& mailbox_;
    int reply_flag_;
    int request_flag_;
    std::string record_folder_;
    DroneTools tools_;
    std::unique_ptr<rec::tmjpgfilereader> reader_;
    std::string played_file_;
    std::optional<rec::JpegPicture> prepared_;
    double prepared_time_ = 0;
    bool closed_ = false;
    bool flip_ = false;
    int probes_ = 0;
};

}  // namespace vdl::rec
