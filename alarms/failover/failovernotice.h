#pragma once
// The notice mail a takeover sends: its subject, its six body lines and the mail text, and
// tsendmailthread, the owned thread that sends it. The thread works only on the copies it was
// given (recipient, account, lines) and is joined by its owner; the SMTP exchange has the
// alarm mails' time-outs, so a hanging server cannot keep it for ever, and the owner can end
// it at once (the station's close does: it cannot wait minutes for a silent server).
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "alarms/actions/actiontimeouts.h"
#include "alarms/actions/mailmessage.h"
#include "alarms/actions/smtpsender.h"

namespace vdl::alarms {

inline constexpr const char* kFailoverSubject = "Vardolin Failover Notification";

// time and date in the station's short formats; partner: the failing system's address;
// host: the new ONLINE system's host name.
std::vector<std::string> FailoverNoticeLines(const std::string& time, const std::string& date,
                                             const std::string& partner,
                                             const std::string& host);

// The whole mail text: headers as the alarm mails have them, then the non-empty lines, each
// ended by CR LF.
std::string NoticeMailText(MailContent mail, const std::vector<std::string>& lines);

// The mail routine: nothing when the account names no server; else the non-empty lines,
// each ended by CR LF, to the address. True when the server took the mail. stop() is asked
// while the exchange runs; true ends it unsent.
bool SendMailNow(const SmtpAccount& account, const std::string& to, const std::string& subject,
                 const std::vector<std::string>& lines, const ActionTimeouts& timeouts,
                 std::chrono::system_clock::time_point date,
                 const std::function<bool()>& stop);

class tsendmailthread {
  public:
    // Starts at once and runs the mail routine once; its errors end the thread silently.
    tsendmailthread(SmtpAccount account, std::string to, std::string subject,
                    std::vector<std::string> lines, ActionTimeouts timeouts);
    // Joins: the owner waits for the mail (bounded by the time-outs, or ended by Abort).
    ~tsendmailthread();
    tsendmailthread(const tsendmailthread&) = delete;
    tsendmailthread& operator=(const tsendmailthread&) = delete;

    // Ends the exchange at once, unsent; the thread still has to be joined.
    void Abort() { abort_ = true; }
    bool Done() const { return done_.load(); }
    // After Done(): whether the server took the mail.
    bool Sent() const { return sent_.load(); }

  private:
    std::atomic<bool> abort_{false};
    std::atomic<bool> done_{false};
    std::atomic<bool> sent_{false};
    std::thread thread_;
};

}  // namespace vdl::alarms
