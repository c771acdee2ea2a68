#pragma once
// The camera object: one per configured camera, owned by the camera manager and reached by
// its one-based camera number (Index + 1). It holds the camera's settings record, knows its
// folders and addresses, owns its recording writers, pre-alarm buffer, timers and acquisition
// threads, and writes its record back into webcams.def.
//
// Threads. Every operation runs on the main thread unless its comment says otherwise. The
// acquisition thread reads the settings through Settings() (an immutable snapshot swapped
// whole by ReplaceSettings), writes the atomic state members (Alive, Status, LastFrameTime,
// TripwireActive) and the session texts (under their own lock), and keeps the motion state.
// The camera owns its threads and joins them (serving hand-offs) in Stop, StopAlarmRecording
// and the destructor, so no thread outlives what it uses, and at most one acquisition thread
// of the camera is alive at a time.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QImage>
#include <QTimer>

#include "analysis/blockmap.h"
#include "analysis/cameramotionsettings.h"
#include "analysis/tripwire/ttripcounter.h"
#include "engine/camera/acquisitionthread.h"
#include "engine/camera/alarmpicture.h"
#include "engine/camera/camerahost.h"
#include "engine/camera/recordingwindow.h"
#include "engine/camera/tprebuffer.h"
#include "engine/camera/twebcamsettings.h"
#include "engine/maker/zorsession.h"
#include "platform/clock.h"
#include "recordings/format/tmjpgwriter.h"
#include "recordings/format/tmjpgwriter_ffmpeg.h"

namespace vdl::engine {

class CameraPatrol;
class tFTPthread;
class tPADthread;

// The acquisition thread's working state of the motion comparisons of one camera.
struct CameraMotionState {
    vdl::analysis::BlockMap Blocks;
    vdl::analysis::BlockMap PreviousBlocks;
    // Side of a highlight block on the full-size picture (4 x cell size); the live view reads it.
    std::atomic<std::int32_t> HighlightBlockSize{0};
};

class twebcam {
  public:
    // The no-connection alarm waits this long for a camera loaded from the file, and twice
    // as long for one the operator has just created.
    static constexpr int kNoConnectionMs = 25000;
    static constexpr int kNoConnectionNewMs = 50000;
    static constexpr int kHttpAbortMs = 2000;

    // A camera read from record `record_number` of webcams.def; reads its saved reply headers.
    static std::unique_ptr<twebcam> CreateFromRecord(
        CameraHost& host, AcquisitionThreadFactory factory, const twebcamsettings& record,
        int index, std::int64_t record_number, std::string base_folder,
        vdl::platform::Clock& clock = vdl::platform::SystemClock());
    // A camera added by the operator or a remote client: its record is written to webcams.def
    // at once, after the last record. A name that is not one safe folder name raises VdlError
    // (CameraNameMessage) before anything is written.
    static std::unique_ptr<twebcam> CreateNew(
        CameraHost& host, AcquisitionThreadFactory factory, int index, std::string base_folder,
        const twebcamsettings& record, vdl::platform::Clock& clock = vdl::platform::SystemClock());
    // Destroy: stops the camera, joins its threads and closes its files.
    ~twebcam();
    twebcam(const twebcam&) = delete;
    twebcam& operator=(const twebcam&) = delete;

    // ---- Lifecycle -------------------------------------------------------------------------
    // mode: 1 the record's mode, 2 the record's mode unless running, or 0/253/254/255. A
    // folder that cannot be made raises VdlError with the folder message, an unsafe name the
    // name message; the camera then stays stopped and reports nothing. Status 4 goes out only
    // when a stopped camera starts; a running camera takes the mode and reloads its bitmaps.
    // Stop first ends the patrol and its moves. A port-mode camera on motion runs its port
    // listener (tPADthread) and, with MonitorWithoutMotion, its preview thread.
    void Start(int mode);
    void Stop();
    void SetEnabled(bool enabled);
    // Renames the camera folder with the name (when it has no data folder of its own), takes
    // the record and saves it. A name that is not one safe folder name raises VdlError.
    void ReplaceSettings(const twebcamsettings& record);
    // Writes the record in place at its record number; never raises, false on failure.
    bool SaveSettings();

    // ---- Settings and identity (any thread) ------------------------------------------------
    std::shared_ptr<const twebcamsettings> Settings() const;
    int Index() const { return index_.load(); }
    void SetIndex(int index) { index_ = index; }
    // The camera's record in webcams.def; -1 while a new camera's record could not be
    // appended yet (the next SaveSettings appends it).
    std::int64_t RecordNumber() const { return record_number_; }
    void SetRecordNumber(std::int64_t n) { record_number_ = n; }
    const std::string& BaseFolder() const { return base_folder_; }
    std::string CameraFolder() const;  // base folder + name + "/"
    std::string RecordFolder() const;  // the data folder, ending in "/"
    CameraHost& Host() const { return host_; }
    vdl::platform::Clock& Clock() const { return clock_; }

    // Addresses from the current settings (any thread).
    std::string SnapshotUrl() const;
    std::string MotionUrl() const;
    std::string WebPageUrl() const;
    std::string MapPageUrl() const;
    std::string ExtraFunctionUrl(int n) const;
    std::string PresetCode(int n) const;
    std::string SubstituteUrlTokens(std::string_view text) const;

    // ---- State ----------------------------------------------------------------------------
    std::atomic<bool> Running{false};
    std::atomic<bool> Alive{false};           // set by the acquisition thread while it works
    std::atomic<bool> ConnectionLost{false};  // written by SetConnectionLost only
    std::atomic<bool> MotionMarker{false};
    std::atomic<bool> Blanked{false};
    std::atomic<bool> PatrolMoving{false};
    std::atomic<bool> PatrolRunning{false};
    std::atomic<bool> AlarmRecording{false};
    std::atomic<bool> TripwireActive{false};
    std::atomic<bool> AlarmUploadBusy{false};
    std::atomic<bool> MailBusy{false};
    std::atomic<std::uint8_t> Status{0};
    // Date-times (days since 1899-12-30, local time).
    std::atomic<double> StartTime{0};
    std::atomic<double> LastFrameTime{0};
    std::atomic<double> LastMotionTime{0};
    std::atomic<double> LastRemoteAlarmTime{0};
    std::atomic<double> LastLocalAlarmTime{0};
    std::atomic<double> HeaderLastModified{0};
    std::atomic<double> HeaderDate{0};
    // Main thread only.
    bool Marked = false;
    int GridPosition = 0;
    int GridReverse = 0;

    // Session texts of the session-login drivers, behind their own lock (any thread).
    std::string SessionCookie() const;
    void SetSessionCookie(std::string v);
    std::string SessionId() const;
    void SetSessionId(std::string v);

    // The open Zor library session of a type-3 camera (0 when none) and the pan-tilt move
    // through it (any thread): true when a direction was passed to the library; an unknown
    // key or no open session moves nothing.
    std::uintptr_t ZorHandle() const { return zor_session_.Handle(); }
    bool ZorPtzMove(std::string_view key) { return zor_session_.Move(key); }
    maker::ZorSession& ZorSessionSlot() { return zor_session_; }

    // ---- Pictures --------------------------------------------------------------------------
    // The last received frame's bytes (JPEG, or BMP for bitmap sources), shared, never copied.
    // For a frame that arrived decoded, its JPEG bytes, compressed now if nobody asked before.
    std::shared_ptr<const std::vector<std::uint8_t>> LastFrame() const;
    void SetLastFrame(std::shared_ptr<const std::vector<std::uint8_t>> frame);
    // The last frame when it arrived decoded (it replaces the bytes of SetLastFrame and back).
    std::shared_ptr<const FrameJpeg> LastDecoded() const { return last_decoded_.load(); }
    void SetLastDecoded(std::shared_ptr<const FrameJpeg> frame);
    bool HasFrame() const { return last_decoded_.load() != nullptr || last_frame_.load() != nullptr; }
    // The current picture, full size, turned when the record says so: the last frame, else
    // lastpic.jpg of the camera folder (whose full name goes to file_name). nullopt while
    // blanked or when there is none; a picture that does not decode is dropped (a file is
    // deleted). Takes no lock, so callers that hold Lock() may call it.
    std::optional<QImage> CurrentImage(std::string* file_name = nullptr);
    // The same, made no larger than a viewer needs: shown_for(full size) gives the size the
    // viewer draws the picture at (empty: its full size), and full receives the frame's full
    // size. A decoded frame comes at exactly that size, from the one pass every view of that
    // size shares (no full-size conversion); a JPEG frame at the smallest scaled decode that
    // covers it; a bitmap frame or a picture file at its own size.
    std::optional<QImage> CurrentImage(std::string* file_name, QSize& full,
                                       const std::function<QSize(QSize)>& shown_for);

    // Mask and tripwire bitmaps (320 x 240, snapshots for the camera thread); nullptr when
    // none. LoadMask/LoadTripwire reload them from the data folder.
    std::shared_ptr<const QImage> MaskBitmap() const;
    std::shared_ptr<const QImage> TripwireBitmap() const;
    void LoadMask();
    void LoadTripwire();
    // The camera's own comparison settings for its thread: its three motion values over the
    // defaults, its mask use and bitmaps, and the program's minimum brightness.
    std::shared_ptr<const vdl::analysis::CameraMotionSettings> MotionSettings() const;
    // Builds MotionSettings() afresh, e.g. after the program's minimum brightness changed.
    void RefreshMotionSettings();
    // Acquisition thread only.
    CameraMotionState& Motion() { return motion_; }

    // ---- Recording ----------------------------------------------------------------------
    std::uint8_t EffectiveMode() const { return window_.EffectiveMode(); }
    void SetEffectiveMode(int mode) { window_.SetEffectiveMode(mode); }
    bool RecordingWindowOpen() const { return window_.Open(); }
    bool ShouldRecordFrame() const { return window_.ShouldRecordFrame(); }
    void StartPostAlarmTimer();
    void HoldRecording();
    void PostAlarmTimerFired();
    void StartAlarmRecording();
    void StopAlarmRecording();
    vdl::rec::tmjpgwriter& Writer() { return *writer_; }
    vdl::rec::tmjpgwriter_ffmpeg& EncodedWriter() { return *encoded_writer_; }
    // The pre-alarm buffer, or nullptr (modes 0 and 255, 253 without a pre-alarm time).
    tprebuffer* Prebuffer() const { return prebuffer_.get(); }
    // The tripwire counter while the camera runs with CountTripwire set, else nullptr. Made
    // when the camera starts and freed when it stops, after its threads have ended, so the
    // acquisition thread may use it without a lock of its own.
    vdl::analysis::ttripcounter* TripCounter() const { return trip_counter_.get(); }
    // Held while lastpic.jpg is written or copied, while the camera's thread appends its
    // frames to the hour file, and while the alarm manager reads pictures.
    std::mutex& Lock() { return lock_; }
    // Main thread, only while a frame's delivery raises its alarms: that frame, which the
    // alarm manager takes as the alarm picture (lastalm.jpg, written by the camera's thread
    // after the delivery). Null at any other time.
    AlarmFrame* DeliveredFrame = nullptr;
    // The alarm picture writes the camera's thread still owes; the alarm actions that read
    // lastalm.jpg wait for them.
    AlarmPictureGate& AlarmPicture() { return alarm_picture_; }

    // ---- Preset patrol (main thread; see CameraPatrol) ------------------------------------
    void StartPatrol();
    void StopPatrol();
    void SendPatrolPreset(int n);
    void PatrolTimerFired();
    // Motion: with PatrolPauseOnMotion the next move waits a full interval from now.
    void RestartPatrolTimer();
    CameraPatrol& Patrol() { return *patrol_; }

    // ---- Connection state ----------------------------------------------------------------
    // Main thread. Status 8 when it becomes set, 9 when it is cleared; the no-connection alarm
    // timer runs while it is set. Camera threads reach it through a hand-off.
    void SetConnectionLost(bool lost);
    void NoConnectionTimerFired();
    // Main thread: reports a status code through the current acquisition thread, or directly
    // when the camera has none.
    void ReportStatus(int code);

    // The thread that currently fetches pictures (the acquisition thread, else the preview
    // thread), or nullptr. Main thread.
    AcquisitionThread* CurrentAcquisitionThread() const;
    // The port-mode listener while the camera runs in port mode, or nullptr. Main thread.
    const tPADthread* PortListener() const { return port_listener_.get(); }
    // The kick's sweep: resumes the parked acquisition threads of the camera.
    void ResumeSuspendedThreads();

    std::uint8_t MakerFamily();

    // Timers, exposed so tests can fire them.
    QTimer& PostAlarmTimer() { return post_alarm_timer_; }
    QTimer& NoConnectionTimer() { return no_connection_timer_; }

  private:
    // The patrol swaps the camera's RecordMode in its copy only while a move runs.
    friend class CameraPatrol;

    twebcam(CameraHost& host, AcquisitionThreadFactory factory, const twebcamsettings& record,
            int index, std::int64_t record_number, std::string base_folder,
            vdl::platform::Clock& clock, bool created_new);
    void StopThread(std::unique_ptr<AcquisitionThread>& thread, bool resume_if_suspended);
    // Stops and joins the thread held in slot, then puts a new one of the role there and
    // starts it.
    void ReplaceThread(std::unique_ptr<AcquisitionThread>& slot, AcquisitionRole role);
    void SetSettings(const twebcamsettings& record);
    // Status 4 and 6: stored and reported to the manager directly.
    void Announce(int code);
    // Creates the data folder and the camera folder when missing; raises the folder message
    // when either cannot be reached.
    void EnsureFolders(bool raise);

    CameraHost& host_;
    AcquisitionThreadFactory factory_;
    vdl::platform::Clock& clock_;
    std::string base_folder_;
    std::atomic<int> index_;
    std::int64_t record_number_;

    std::atomic<std::shared_ptr<const twebcamsettings>> settings_;
    mutable std::mutex session_mu_;
    std::string session_cookie_;
    std::string session_id_;
    maker::ZorSession zor_session_;
    std::atomic<std::shared_ptr<const std::vector<std::uint8_t>>> last_frame_;
    std::atomic<std::shared_ptr<const FrameJpeg>> last_decoded_;
    std::atomic<std::shared_ptr<const QImage>> mask_;
    std::atomic<std::shared_ptr<const QImage>> tripwire_;
    std::atomic<std::shared_ptr<const vdl::analysis::CameraMotionSettings>> motion_settings_;

    RecordingWindow window_;
    CameraMotionState motion_;
    std::mutex lock_;
    AlarmPictureGate alarm_picture_;
    std::unique_ptr<vdl::rec::tmjpgwriter> writer_;
    std::unique_ptr<vdl::rec::tmjpgwriter_ffmpeg> encoded_writer_;
    std::unique_ptr<tprebuffer> prebuffer_;
    std::unique_ptr<vdl::analysis::ttripcounter> trip_counter_;

    std::unique_ptr<AcquisitionThread> acquisition_thread_;
    std::unique_ptr<AcquisitionThread> preview_thread_;
    // The periodic FTP upload while the camera runs with PeriodicFtp.
    std::unique_ptr<tFTPthread> ftp_thread_;
    // The listener of a port-mode camera on motion.
    std::unique_ptr<tPADthread> port_listener_;

    QTimer post_alarm_timer_;
    QTimer no_connection_timer_;
    // Declared last: it goes first, while everything it restores is still there.
    std::unique_ptr<CameraPatrol> patrol_;
};

}  // namespace vdl::engine
