#pragma once
// The alarm manager: turns camera events into alarm actions. Motion (and prolonged quiet),
// a lost connection and the operator's test alarm reach it on the main thread; from the alarm
// settings that apply to the camera it decides which actions run. Local actions (sound, a line
// in the alarms log, bringing the camera to the front, its home page) run on the main thread;
// remote actions (mail, HTTP request, program, FTP upload) each on an alarm thread of its own,
// which the manager owns and joins. It enforces a start-up grace time, a filter against single
// motion events and a maximum alarm rate, all measured on the monotonic clock.
//
// Threads: every operation is for the main thread unless its comment says otherwise. The
// action threads reach the manager only through AlarmActionHost.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>

#include "alarms/actions/actiontimeouts.h"
#include "alarms/actions/alarmactionhost.h"
#include "alarms/manager/alarmsound.h"
#include "alarms/manager/alarmthreads.h"
#include "alarms/manager/alarmwindow.h"
#include "alarms/manager/monostamp.h"
#include "alarms/manager/talarmsettingsrec.h"
#include "engine/camera/cameraalarms.h"
#include "engine/helpers/ftplogfile.h"
#include "engine/settings/tmaincontext.h"
#include "engine/settings/tregconfig.h"
#include "platform/clock.h"

namespace vdl::engine {
class twebcam;
}

namespace vdl::alarms {

// The camera of a zero-based index, or nullptr when there is none. The camera manager
// provides it; main thread.
using CameraLookup = std::function<vdl::engine::twebcam*(int index)>;

class talarmmanager final : public vdl::engine::CameraAlarms, public AlarmActionHost {
  public:
    // Motion within this long after a camera's start raises nothing.
    static constexpr std::chrono::seconds kStartGrace{5};

    struct Options {
        vdl::platform::Clock* clock = nullptr;  // the system clock when null
        std::filesystem::path ftp_log_file;     // FTPLOG.txt of the program folder when empty
        ActionTimeouts timeouts;
    };

    // ftp_log_lock: the program-wide FTP log lock that the cameras' uploads share.
    talarmmanager(vdl::engine::tmaincontext& context, CameraLookup cameras, AlarmSound& sound,
                  AlarmWindow& window, std::mutex& ftp_log_lock, Options options);
    talarmmanager(vdl::engine::tmaincontext& context, CameraLookup cameras, AlarmSound& sound,
                  AlarmWindow& window, std::mutex& ftp_log_lock);
    // Asks every running action to end and joins it.
    ~talarmmanager() override;
    talarmmanager(const talarmmanager&) = delete;
    talarmmanager& operator=(const talarmmanager&) = delete;

    // ---- Switches --------------------------------------------------------------------------
    std::atomic<bool> AlarmsOn{false};
    std::atomic<bool> LocalAlarmsOn{true};
    std::atomic<bool> RemoteAlarmsOn{true};

    // ---- Settings in force -------------------------------------------------------------------
    // The manager keeps no copies: every alarm and every remote action reads the context's
    // records as they stand, so an edit in the settings windows takes effect at once.
    // The global record ("GALMSET"), for cameras that use it.
    talarmsettingsrec GlobalAlarmSettings() const;
    void SetGlobalAlarmSettings(const talarmsettingsrec& rec);
    // The FTP settings of the alarm uploads ("FTPSETTINGS").
    void SetFtpSettings(const vdl::engine::FtpSettingsImage& image);
    // The record that applies to the camera: the global one or the camera's own.
    talarmsettingsrec EffectiveSettings(const vdl::engine::twebcam& camera) const;

    // ---- Alarm entries ---------------------------------------------------------------------
    void MotionAlarm(int index) override;
    void ConnectionLostAlarm(int index) override;
    // The operator's test alarm: no master switch, grace time, motion switch or filter; the
    // local and remote switches and the rate limit still apply.
    void TestAlarm(int index);

    void RaiseAlarm(int index, const talarmsettingsrec& settings);
    void RaiseConnectionLostAlarm(int index, const talarmsettingsrec& settings);
    void LocalAlarm(int index, const talarmsettingsrec& settings, bool lost);
    void RemoteAlarm(int index, const talarmsettingsrec& settings, bool lost);
    void RunLocalActions(int index, const talarmsettingsrec& settings);
    void RunRemoteActions(int index, const talarmsettingsrec& settings, bool lost);

    // ---- Local actions -----------------------------------------------------------------------
    void PlaySound(const talarmsettingsrec& settings);
    void LogAlarm(int index, bool lost);
    void SelectAlarmCamera(int index);
    void OpenCameraHomePage(int index);

    // ---- Action threads ----------------------------------------------------------------------
    // Any thread. False when the thread could not start (shut-down, the camera going away).
    bool StartAlarmThread(AlarmAction action, const AlarmJob& job);
    // The camera manager calls this before it frees a camera: the camera's running actions
    // are asked to end and joined.
    void JoinCameraActions(const vdl::engine::twebcam* camera);
    void CameraGoing(const vdl::engine::twebcam& camera) override { JoinCameraActions(&camera); }
    // Waits (serving hand-offs) until no action thread runs; for shut-down and tests.
    bool WaitActionsIdle(std::chrono::milliseconds timeout) { return threads_.WaitIdle(timeout); }
    std::size_t RunningActions() const { return threads_.Count(); }

    // Any thread.
    std::atomic<bool>& HttpCallBusy() override { return http_call_busy_; }
    std::atomic<std::uint8_t>& FtpLogOn() override { return ftp_log_on_; }

  private:
    struct CameraTimes {
        MonoStamp start, motion, local, remote;
    };

    // AlarmActionHost
    vdl::engine::terrorlog& AlarmLog() override { return context_.AlarmLog; }
    vdl::engine::FtpLogFile& FtpLog() override { return ftp_log_; }
    vdl::platform::Clock& ActionClock() override { return clock_; }
    const ActionTimeouts& Timeouts() const override { return timeouts_; }
    void BeginMail(vdl::engine::twebcam& camera) override;
    void EndMail(vdl::engine::twebcam& camera) override;
    bool StartAction(AlarmAction action, const AlarmJob& job) override;

    vdl::engine::twebcam* Camera(int index) const;
    CameraTimes& Times(const vdl::engine::twebcam* camera) { return times_[camera]; }
    bool InStartGrace(vdl::engine::twebcam& camera);
    // The rate limit: true (and the time moved to now) when the actions may run.
    bool PassRateLimit(std::atomic<double>& field, MonoStamp& stamp,
                       const talarmsettingsrec& settings);
    bool AnyRemoteAction(const vdl::engine::twebcam& camera,
                         const talarmsettingsrec& settings) const;

    vdl::engine::tmaincontext& context_;
    CameraLookup cameras_;
    AlarmSound& sound_;
    AlarmWindow& window_;
    vdl::platform::Clock& clock_;
    ActionTimeouts timeouts_;
    vdl::engine::FtpLogFile ftp_log_;

    std::map<const vdl::engine::twebcam*, CameraTimes> times_;

    std::atomic<bool> http_call_busy_{false};
    std::atomic<std::uint8_t> ftp_log_on_{0};
    std::mutex mail_mu_;  // guards mails_
    std::map<const vdl::engine::twebcam*, int> mails_;

    // Last: joined first, while everything the threads use is still alive.
    AlarmThreads threads_;
};

}  // namespace vdl::alarms
