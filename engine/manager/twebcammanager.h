#pragma once
// The camera manager: owns every camera, the camera definitions file webcams.def, the camera
// models, one grid thumbnail per camera, the proxy settings of the HTTP drivers and the two
// status pictures of the views. It turns a one-based camera number into a camera, starts and
// stops cameras singly and in groups, adds and deletes cameras, and receives every camera's
// frame and status events, which it passes on to the main window.
//
// Threads. Everything here runs on the main thread: the commands, the frame and status events
// (the camera threads reach them through the hand-off) and the sweeps of the supervision
// timers. Camera threads read only Proxy() and the model table, both immutable snapshots.
//
// Lifetime. A camera's destructor stops and joins its threads, serving hand-offs meanwhile,
// and those hand-offs may reach the manager for any camera. So a camera is always taken out of
// its slot before it is destroyed (its own late events then find no camera), the slot and
// thumbnail tables keep their shape until every camera is gone, and the manager destroys all
// cameras before anything they use.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <QImage>
#include <QSize>

#include "engine/camera/acquisitionthread.h"
#include "engine/camera/camerahost.h"
#include "engine/manager/cameramanagerview.h"
#include "engine/models/cameramodels.h"
#include "engine/supervision/camerasupervision.h"
#include "engine/settings/tconfigrec.h"
#include "engine/settings/textra1rec.h"
#include "engine/settings/tmaincontext.h"
#include "engine/camera/twebcam.h"
#include "engine/manager/twebcamlist1.h"
#include "engine/camera/twebcamsettings.h"
#include "engine/manager/webcamsrewrite.h"
#include "platform/clock.h"

namespace vdl::engine {

inline constexpr std::string_view kCameraOutOfRange = "Kamera kantaman ulkopuolella";

class twebcammanager final : public CameraHost, public CameraThreadsControl {
  public:
    // A grid thumbnail is drawn at most this often per camera.
    static constexpr std::chrono::milliseconds kThumbnailInterval{1000};
    // A running camera without a frame for longer than this is restarted (2 minutes).
    static constexpr double kStaleDays = 1.0 / 720.0;

    // The proxy comes from CONFIG (on, server, port) and EXTRA1 (user, password). Cameras get
    // their acquisition threads from the factory.
    twebcammanager(tmaincontext& context, std::string base_folder, const textra1rec& extra1,
                   const tconfigrec& config, AcquisitionThreadFactory factory,
                   vdl::platform::Clock& clock = vdl::platform::SystemClock());
    // Stops every camera and destroys them (joining their threads) before anything else goes.
    ~twebcammanager() override;
    twebcammanager(const twebcammanager&) = delete;
    twebcammanager& operator=(const twebcammanager&) = delete;

    // ---- What the main window gives -------------------------------------------------------
    std::function<void(const CameraFrame& frame)> OnFrame;
    std::function<void(int index, int code)> OnCameraStatus;
    void SetView(CameraManagerView* view) { view_ = view; }

    // ---- Camera access (numbers one-based) -------------------------------------------------
    // The camera, or nullptr out of range or for an emptied slot.
    twebcam* CameraByIndex(int number) const;
    int Count() const { return cameras_.Count(); }
    int RunningCount() const override;
    // The number of the first camera whose name equals the text exactly, -1 when none.
    int IndexOfName(std::string_view name) const;

    // Both raise "Kamera kantaman ulkopuolella" for a number that holds no camera. StopCamera
    // swallows the camera's own failures.
    void StartCamera(int number, int mode);
    void StopCamera(int number);
    void StartAll();
    void StopAll();
    void StartMarked();
    void StopMarked();
    void MarkCamera(int number);
    void UnmarkAll();

    // The sweeps (CameraThreadsControl for the kick's).
    void RestartStaleCameras();
    void RestartSilentCameras();
    void ResumeSuspendedThreads() override;
    bool ResumeAllowed() const { return resume_allowed_.load(); }

    // ---- Loading and saving ---------------------------------------------------------------
    // Reads the camera models (*.CDF) of the program folder. A file that cannot be read is
    // skipped and logged in the error log; more than 600 raise VdlError (the first 600 stay).
    void LoadCameraDefinitions();
    void LoadCameraDefinitions(const std::filesystem::path& folder);
    std::shared_ptr<const ModelTable> Models() const override { return models_.Snapshot(); }

    // Makes the cameras of webcams.def (replacing the list), with their last pictures, last
    // frame times and thumbnails. A missing file gives no cameras; a record that cannot be
    // made into a camera ends the loading, and the cameras made so far stay.
    void LoadCameras();
    // Clear, take the folder, LoadCameras: renumbers the cameras after deletions.
    void SetBaseFolder(std::string folder);
    const std::string& BaseFolder() const { return base_folder_; }
    // Stops and destroys every camera and thumbnail.
    void Clear();
    // A new camera's record, named after the first free camera number.
    twebcamsettings DefaultSettings() const;
    // Creates a camera (its record is appended to webcams.def) and returns its number.
    int AddCamera(const twebcamsettings& record);

    // The deletes rewrite webcams.def (webcams.bak keeps the previous list) and leave emptied
    // slots until the caller rebuilds the list with SetBaseFolder. The remaining cameras save
    // into their records' new places at once. A rewrite that fails raises VdlError and
    // deletes nothing. DeleteCamera returns false when the number holds no camera.
    bool DeleteCamera(int number);
    void DeleteDisabledCameras();
    void DeleteMarkedCameras();
    void DeleteRecordByName(std::string_view name);

    // ---- Grid and thumbnails --------------------------------------------------------------
    void ClearGridOrder();
    // Camera a's GridPosition := cell, and the GridReverse of the camera at index cell := a -
    // 1. Nothing changes when either holds no camera.
    void SetGridPosition(int number, int cell);
    // The GridReverse of the camera at index cell, plus 1; -1 when there is no camera there.
    int CameraAtGridPosition(int cell) const;
    int GridCount() const;
    // A copy of the camera's thumbnail, turned 180 degrees when the camera's Turn is set;
    // nullopt when there is none.
    std::optional<QImage> ThumbnailBitmap(int number) const;
    // Blanks the thumbnail and repaints its grid cell; raises "Kamera kantaman ulkopuolella".
    void ClearThumbnail(int number);
    QSize ThumbnailSize() const;
    bool ThumbnailsOn = true;

    // ---- Status pictures, proxy, FTP log ------------------------------------------------
    const QImage& OnlineBitmap() const { return online_bitmap_; }
    const QImage& OfflineBitmap() const { return offline_bitmap_; }
    // Preferences change the proxy while the cameras are stopped.
    void SetProxy(const textra1rec& extra1, const tconfigrec& config);
    // Held by the FTP upload threads around each line of the FTP log.
    std::mutex& FtpLogLock() override { return ftp_log_lock_; }

    // ---- CameraHost ----------------------------------------------------------------------
    tmaincontext& Context() override { return context_; }
    ProxySettings Proxy() const override { return *proxy_.Get(); }
    void JpegFrameArrived(const CameraFrame& frame) override;
    void BitmapFrameArrived(const CameraFrame& frame) override;
    void CameraStatusChanged(int index, int code) override;
    std::span<const std::string> ModelNamesLower() const override;
    bool ModelHasPtz(std::size_t i) const override;

  private:
    struct Thumbnail {
        QImage picture;  // null for an emptied slot
        std::optional<vdl::platform::Clock::MonoTime> drawn;
    };

    twebcam* CameraAt(int index) const;
    twebcam& CheckedCamera(int number) const;
    void FrameArrived(const CameraFrame& frame, bool jpeg);
    void DrawThumbnail(int index, const CameraFrame& frame, bool jpeg);
    void LoadLastPicture(twebcam& camera, int index);
    void DestroyCamera(int index);
    // Rewrites webcams.def keeping what keep accepts and moves every camera to its record's
    // new number; raises VdlError when the rewrite fails. False when there is no file.
    bool Rewrite(const KeepRecord& keep);
    void RestartCamera(twebcam& camera);

    tmaincontext& context_;
    AcquisitionThreadFactory factory_;
    vdl::platform::Clock& clock_;
    CameraManagerView* view_ = nullptr;

    std::string base_folder_;
    std::atomic<bool> resume_allowed_{true};
    std::mutex ftp_log_lock_;
    QImage online_bitmap_;
    QImage offline_bitmap_;
    Snapshot<ProxySettings> proxy_;
    CameraModels models_;
    // The table behind ModelNamesLower(), kept until the next load.
    std::shared_ptr<const ModelTable> model_table_;
    std::vector<Thumbnail> thumbnails_;
    // Declared last: destroyed first, although the destructor has emptied it already.
    twebcamlist1 cameras_;
};

}  // namespace vdl::engine
