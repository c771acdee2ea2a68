#pragma once
// The notice mail a takeover sends: its subject, its six body lines and the mail text, and
// tsendmailthread, the owned thread that sends it. The thread works only on the copies it was
// given (recipient, account, lines) and is joined by its owner; the SMTP exchange has the
// alarm mails' time-outs, so a hanging server cannot keep it for ever.
#include <atomic>
#include <chrono>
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
// each ended by CR LF, to the address. True when the server took the mail.
bool SendMailNow(const SmtpAccount& account, const std::string& to, const std::string& subject,
                 const std::vector<std::string>& lines, const ActionTimeouts& timeouts,
                 std::chrono::system_clock::time_point date);

class tsendmailthread {
  public:
    // Starts at once and runs the mail routine once; its errors end the thread silently.
    tsendmailthread(SmtpAccount account, std::string to, std::string subject,
                    std::vector<std::string> lines, ActionTimeouts timeouts);
    // Joins: the owner waits for the mail (bounded by the time-outs).
    ~tsendmailthread();
    tsendmailthread(const tsendmailthread&) = delete;
    tsendmailthread& operator=(const tsendmailthread&) = delete;

    bool Done() const { return done_.load(); }

  private:
    std::atomic<bool> done_{false};
    std::thread thread_;
};

}  // namespace vdl::alarms
