/*
 * Turns what the failover link decides into what this station does. Start builds the role rules
 * and then the link on top of them; the steps the link reports come back through OnStep into
 * Carry, which copies the role to the shared context, logs an exchange between equal names and
 * runs the action. A takeover is BecomeOnline with a log line before it and a notice mail after
 * it. Stop sets stopped_, after which a step still updates the role and the log but starts
 * nothing.
 */
#include "ui/stationfailover.h"

#include <QHostInfo>

#include "platform/clock.h"
#include "platform/datetime.h"
#include "platform/finnish.h"
#include "platform/guard.h"
#include "platform/hostidentity.h"

namespace vdl::ui {

using namespace vdl::alarms;

// The text ends Carry's alarm line after a semicolon, so each phrase begins in lower case and has
// no full stop. kNone gives an empty string; Carry tests for it first and writes no line.
std::string EqualNamesOutcome(EqualNames how) {
    switch (how) {
        case EqualNames::kAnswered:
            return "this station answered its request and goes STANDBY";
        case EqualNames::kPartnerStandby:
            return "the partner answered this station's request as STANDBY, so this station goes "
                   "ONLINE";
        case EqualNames::kPartnerOnline:
            return "the partner answered as ONLINE, so this station goes STANDBY";
        case EqualNames::kPartnerUndecided:
            return "the partner answered without deciding its role, so this station goes STANDBY";
        case EqualNames::kCrossedWon:
            return "both stations answered each other's requests as STANDBY, and this station's "
                   "tie-break number is the greater, so this station goes ONLINE";
        case EqualNames::kCrossedLost:
            return "both stations answered each other's requests as STANDBY, and the partner's "
                   "tie-break number is the greater, so this station stays STANDBY";
        case EqualNames::kCrossedTie:
            return "both stations answered each other's requests as STANDBY with equal tie-break "
                   "numbers, so this station stays STANDBY and draws a new number";
        case EqualNames::kCrossedNoNumber:
            return "both stations answered each other's requests as STANDBY, and the partner "
                   "sends no tie-break number, so this station goes ONLINE and the partner may "
                   "run ONLINE too";
        case EqualNames::kNone:
            break;
    }
    return {};
}

StationFailover::StationFailover(vdl::engine::tmaincontext& context, StationView& view,
                                 CameraCommands& commands, SchedulerCommands& scheduler)
    : context_(context), view_(view), commands_(commands), scheduler_(scheduler) {}

// Stop comes first, so no action starts and no mail thread is left while the members go. The link
// works on *roles_ and its callback captures this, so it is freed while both still exist.
StationFailover::~StationFailover() {
    Stop();
    link_.reset();
}

void StationFailover::StartLiveness() {
    pingd_ = std::make_unique<LivenessPort>();
    if (pingd_->Listen(vdl::platform::ListenAddress())) return;
    // Start-up goes on, but a port that never answers is not left unexplained: another station
    // on this machine, or any program listening there, holds it.
    const std::string why = pingd_->ListenError();
    // The reason goes in brackets after the fixed text; when the port gives none, the line ends
    // without an empty pair.
    context_.EventLog.Add(StampedLine(std::string(kLivenessListenFailed) +
                                      (why.empty() ? "" : " (" + why + ")")));
}

// With failover off, neither roles_ nor link_ is made, which is why the other methods and the
// callers of Roles() must allow for null.
void StationFailover::Start(const FailoverSettings& settings) {
    settings_ = settings;
    if (!settings.on) {
        context_.FailoverRole = kRoleOff;
        return;
    }
    context_.FailoverRole = kRoleUndecided;
    roles_ = std::make_unique<FailoverRoles>(vdl::platform::InstallationName(), kRoleUndecided);
    FailoverLinkOptions o;
    o.partner = settings.partner;
    o.port = settings.Port();
    o.listen_address = vdl::platform::ListenAddress();
    link_ = std::make_unique<FailoverLink>(*roles_, o);
    // Set before the link starts, so a step reported during Start already finds its handler.
    link_->OnStep = [this](const FailoverStep& step) { Carry(step); };
    // A failed listen is only logged: the link object stays and the role remains undecided until a
    // step changes it.
    if (!link_->Start())
        AlarmLine("Failover: listening on port " + std::to_string(o.port) + " failed");
}

void StationFailover::Stop() {
    // Set before the link is stopped, so a step delivered while it stops can no longer start
    // cameras or send mail.
    stopped_ = true;
    if (link_) link_->Stop();
    // A notice mail still talking to its server is ended, not waited for: a server that never
    // answers would hold the close for the whole mail time-out.
    for (auto& mail : mails_) mail->Abort();
    // Every mail has been told to abort before the first join, so the joins do not wait out one
    // mail after another.
    mails_.clear();  // joins
}

void StationFailover::Carry(const FailoverStep& step) {
    // The role is copied before the action runs, so code reached from the action reads the new
    // role in the context.
    if (roles_) context_.FailoverRole = roles_->Role();
    if (step.equal_names != EqualNames::kNone)
        // Beside the failover's own lines, where the operator looks (the error log may be off).
        AlarmLine("Failover: the partner has the same installation name \"" + roles_->OwnName() +
                  "\"; " + EqualNamesOutcome(step.equal_names));
    // Only the action is dropped after Stop; the role and the equal-names warning above are still
    // recorded.
    if (stopped_) return;
    switch (step.action) {
        case FailoverAction::kBecomeOnline: BecomeOnline(); break;
        case FailoverAction::kBecomeStandby: BecomeStandby(); break;
        case FailoverAction::kInitiateFailover: InitiateFailover(); break;
        case FailoverAction::kNone: break;
    }
}

std::string StationFailover::StampedLine(const std::string& text) {
    const auto now = vdl::platform::ToLocal(vdl::platform::SystemClock().Now());
    return vdl::platform::FormatShortTime(now) + "  " + vdl::platform::FormatShortDate(now) +
           " : " + text;
}

void StationFailover::AlarmLine(const std::string& text) {
    context_.AlarmLog.Add(StampedLine(text));
}

void StationFailover::BecomeOnline() {
    // A station that closes starts nothing, neither cameras nor the schedules.
    if (stopped_ || context_.CloseStarted) return;
    view_.SetCaption(kOnlineCaption);
    // There is no link, and so no timer to stop, when failover is off.
    if (link_) link_->standbytimer().stop();
    // Both commands below have their own guard with this log as its sink, so cameras that fail to
    // start do not keep the schedules from being switched on.
    const auto log = [this](const std::string& m) { context_.ErrorLog.Add(m); };
    // Inside an operator's stop the cameras start once the stop has ended, not amid it.
    vdl::platform::GuardCommand([this] { commands_.StartAllCamerasAfterStop(); }, log);
    // Set by the second start-up stage when the schedules were wanted but the role was neither
    // ONLINE nor off. Without it the schedules were not asked for, and going online leaves them
    // alone.
    if (context_.SchedulerDeferred)
        vdl::platform::GuardCommand([this] { scheduler_.SetSchedulerOn(true); }, log);
    AlarmLine("Started operating as ONLINE");
}

// Changes the caption and the log only; cameras and schedules that already run are left as they
// are.
void StationFailover::BecomeStandby() {
    view_.SetCaption(kStandbyCaption);
    AlarmLine("Started operating as STANDBY");
}

void StationFailover::InitiateFailover() {
    AlarmLine("FAILOVER INITIATED due to lack of response from online system");
    // The takeover is done before the mail is prepared, so the notice cannot hold up the cameras.
    BecomeOnline();
    if (settings_.notice_address.empty()) return;
    const auto now = vdl::platform::ToLocal(vdl::platform::SystemClock().Now());
    SendMailInThread(settings_.notice_address,
                     FailoverNoticeLines(vdl::platform::FormatShortTime(now),
                                         vdl::platform::FormatShortDate(now), settings_.partner,
                                         QHostInfo::localHostName().toStdString()));
}

void StationFailover::SendMailInThread(const std::string& to,
                                       const std::vector<std::string>& lines) {
    // Finished mails are joined and let go; the thread works on copies of the settings.
    if (stopped_) return;  // the close has begun: nothing new to join
    // Runs only when another mail is sent, so a finished mail stays in the list until then or
    // until Stop.
    std::erase_if(mails_, [](const auto& m) { return m->Done(); });
    const auto& x = context_.Extra1;
    SmtpAccount account{x.SmtpServer(), x.SmtpUser(), x.SmtpPassword(), x.MailFrom()};
    // Without a mail server in the settings no thread is made, and the notice is dropped without a
    // log line.
    if (account.server_text.empty()) return;
    mails_.push_back(std::make_unique<tsendmailthread>(account, to, kFailoverSubject, lines,
                                                       ActionTimeouts{}));
}

}  // namespace vdl::ui
