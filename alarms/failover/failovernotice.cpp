/*
 * Builds the text of a takeover's notice mail and sends it over SMTP, in the caller's thread or in
 * one of its own. tsendmailthread moves its arguments into a thread that runs SendMailNow once,
 * which turns the lines into mail text and hands it to SendSmtpMail. Owner and thread share only
 * atomic flags: the owner sets abort_, the thread sets sent_ and then done_.
 */
#include "alarms/failover/failovernotice.h"

#include <pthread.h>

#include <algorithm>

#include "alarms/actions/mailmessage.h"

namespace vdl::alarms {

std::string NoticeMailText(MailContent mail, const std::vector<std::string>& lines) {
    std::string body;
    for (const auto& line : lines) {
        // A line cannot break out of itself: its control characters become spaces.
        if (!line.empty()) body += HeaderSafe(line) + "\r\n";
    }
    const bool ascii = std::all_of(body.begin(), body.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 128; });
    if (!ascii) {
        mail.body = body;
        return BuildMailText(mail);
    }
    // The plain text keeps its line ends (the mail builder makes its one body line safe).
    mail.body.clear();
    std::string out = BuildMailText(mail);
    // Drops the last two characters of the text built with an empty body, so the lines join on
    // directly; a text shorter than two would wrap the unsigned size.
    out.resize(out.size() - 2);
    return out + body;
}

std::vector<std::string> FailoverNoticeLines(const std::string& time, const std::string& date,
                                             const std::string& partner,
                                             const std::string& host) {
    const std::string rule(57, '=');
    std::string failing = "  Address of failing system : " + partner;
    // The label takes 30 bytes, so at most 127 bytes of the partner's address stay.
    if (failing.size() > 157) failing.resize(157);
    return {rule,
            "               VARDOLIN FAILOVER",
            rule,
            "  Vardolin performed a failover at " + time + " on " + date,
            failing,
            "  Address of new ONLINE system : " + host};
}

bool SendMailNow(const SmtpAccount& account, const std::string& to, const std::string& subject,
                 const std::vector<std::string>& lines, const ActionTimeouts& timeouts,
                 std::chrono::system_clock::time_point date,
                 const std::function<bool()>& stop) {
    if (account.server_text.empty()) return false;
    MailContent mail;
    mail.from = account.from;
    mail.to = to;
    mail.subject = subject;
    mail.date = date;
    const auto result = SendSmtpMail(
        account, SplitRecipients(to), NoticeMailText(mail, lines), timeouts,
        stop, [](const std::string&) {});
    return result.sent;
}

tsendmailthread::tsendmailthread(SmtpAccount account, std::string to, std::string subject,
                                 std::vector<std::string> lines, ActionTimeouts timeouts) {
    thread_ = std::thread([this, account = std::move(account), to = std::move(to),
                           subject = std::move(subject), lines = std::move(lines), timeouts] {
        // Linux allows 15 characters in a thread name; these 13 fit, a longer name would be
        // refused.
        pthread_setname_np(pthread_self(), "failover mail");
        try {
            sent_ = SendMailNow(account, to, subject, lines, timeouts,
                                std::chrono::system_clock::now(),
                                [this] { return abort_.load(); });
        } catch (...) {
            // The notice is fire-and-forget: the takeover does not depend on it.
        }
        // Set after sent_, so whoever sees Done() true reads the final Sent(); after an exception
        // that is false.
        done_ = true;
    });
}

tsendmailthread::~tsendmailthread() {
    // The thread uses this object's flags, so it must end before they are destroyed.
    if (thread_.joinable()) thread_.join();
}

}  // namespace vdl::alarms
