#pragma once
// What the remote alarm actions need of the alarm manager, and the running action itself.
// The manager implements AlarmActionHost and outlives every action thread; the alarm thread
// implements AlarmRun.
#include <atomic>
#include <chrono>
#include <cstdint>

#include "alarms/actions/actiontimeouts.h"
#include "alarms/actions/alarmjob.h"
#include "engine/helpers/ftplogfile.h"
#include "engine/helpers/terrorlog.h"
#include "platform/clock.h"
#include "platform/thread/workerloop.h"

namespace vdl::alarms {

class AlarmRun;
using AlarmAction = void (*)(AlarmRun& run);

class AlarmActionHost {
  public:
    virtual ~AlarmActionHost() = default;
    virtual vdl::engine::terrorlog& AlarmLog() = 0;
    virtual vdl::engine::FtpLogFile& FtpLog() = 0;
    virtual vdl::platform::Clock& ActionClock() = 0;
    virtual const ActionTimeouts& Timeouts() const = 0;
    // One alarm HTTP request at a time for the whole station.
    virtual std::atomic<bool>& HttpCallBusy() = 0;
    // The FTP log switch of the latest alarm upload.
    virtual std::atomic<std::uint8_t>& FtpLogOn() = 0;
    // The camera's MailBusy stays set while any of its mail actions is started or running:
    // BeginMail is called before a mail action's thread starts (on the main thread for the
    // first), and the action calls EndMail however it ends.
    virtual void BeginMail(vdl::engine::twebcam& camera) = 0;
    virtual void EndMail(vdl::engine::twebcam& camera) = 0;
    // Starts one more action thread for the same camera (the mails of a series); false when
    // it cannot start (the manager is shutting down or joining the camera's actions).
    virtual bool StartAction(AlarmAction action, const AlarmJob& job) = 0;
};

class AlarmRun {
  public:
    virtual ~AlarmRun() = default;
    virtual const AlarmJob& Job() const = 0;
    virtual AlarmActionHost& Host() = 0;
    // True once the action is asked to end (shut-down, the camera going away).
    virtual bool Stopping() const = 0;
    // Sleeps; false when it ended early because the action is asked to end.
    virtual bool Pause(std::chrono::milliseconds ms) = 0;
    // The action thread's own loop, which network clients of the action wait on.
    virtual vdl::platform::WorkerLoop& ActionLoop() = 0;
};

}  // namespace vdl::alarms
