#pragma once
// Failover in the station: the liveness port, the failover link with its role rules, and what
// a role change does here. Going online runs the prompt-free twins (start all cameras, the
// scheduler held back), never the gated buttons, so an unattended standby really starts; it
// stops no camera. A takeover also sends the notice mail on an owned thread.
//
// Main thread.
#include <memory>
#include <string>
#include <vector>

#include "alarms/failover/failoverlink.h"
#include "alarms/failover/failovernotice.h"
#include "alarms/failover/failoverroles.h"
#include "alarms/failover/failoversettings.h"
#include "engine/settings/tmaincontext.h"
#include "ui/cameracommands.h"
#include "ui/schedulercommands.h"
#include "ui/stationview.h"

namespace vdl::ui {

inline constexpr const char* kOnlineCaption = "Vardolin Professional : ONLINE";
inline constexpr const char* kStandbyCaption = "Vardolin Professional : STANDBY";
// The events-log line of a liveness port that could not be listened on; the reason follows.
inline constexpr const char* kLivenessListenFailed = "Elossaoloportti 23175: kuuntelu ei onnistu";

// What an exchange with a partner of this station's own name did, for the alarm log's warning.
std::string EqualNamesOutcome(vdl::alarms::EqualNames how);

class StationFailover {
  public:
    StationFailover(vdl::engine::tmaincontext& context, StationView& view,
                    CameraCommands& commands, SchedulerCommands& scheduler);
    ~StationFailover();

    // Start-up: the liveness port. A port another program holds is written to the events log
    // and start-up goes on.
    void StartLiveness();
    // Start-up: role 1 and the failover link when the settings switch it on, else role 4.
    void Start(const vdl::alarms::FailoverSettings& settings);
    // The close has begun: no poll, no takeover.
    void Stop();

    void BecomeOnline();
    void BecomeStandby();
    void InitiateFailover();

    vdl::alarms::FailoverRoles* Roles() { return roles_.get(); }

  private:
    void Carry(const vdl::alarms::FailoverStep& step);
    // A log line: the time, the date, " : " and the text.
    static std::string StampedLine(const std::string& text);
    void AlarmLine(const std::string& text);
    void SendMailInThread(const std::string& to, const std::vector<std::string>& lines);

    vdl::engine::tmaincontext& context_;
    StationView& view_;
    CameraCommands& commands_;
    SchedulerCommands& scheduler_;
    vdl::alarms::FailoverSettings settings_;
    std::unique_ptr<vdl::alarms::LivenessPort> pingd_;
    std::unique_ptr<vdl::alarms::FailoverRoles> roles_;
    std::unique_ptr<vdl::alarms::FailoverLink> link_;
    std::vector<std::unique_ptr<vdl::alarms::tsendmailthread>> mails_;
    bool stopped_ = false;
};

}  // namespace vdl::ui
