/*
 * Sends one mail from a worker thread and hands over the outcome when the thread ends. Execute
 * works on the members the constructor filled and leaves its answer in result_, which the
 * OnTerminate handler passes to done.
 */
#include "ui/dialogs/mailinglistsend.h"

#include <chrono>

namespace vdl::ui {

MailingListSend::MailingListSend(vdl::alarms::SmtpAccount account,
                                 std::vector<std::string> recipients, std::string message,
                                 std::function<void(const vdl::alarms::SmtpSendResult&)> done)
    : account_(std::move(account)), recipients_(std::move(recipients)), message_(std::move(message)) {
    SetName("mailinglist");
    OnTerminate = [this, done = std::move(done)] {
        if (done) done(result_);
    };
}

MailingListSend::~MailingListSend() {
    // Asks the sending to stop, then waits: Execute uses this object's members, so they must
    // outlive it.
    Terminate();
    WaitFor();
}

void MailingListSend::Execute() {
    vdl::alarms::ActionTimeouts timeouts;
    timeouts.connect = std::chrono::seconds(10);
    timeouts.total = std::chrono::seconds(60);
    // An exception becomes a failed result, so done still receives the reason.
    try {
        result_ = vdl::alarms::SendSmtpMail(
            account_, recipients_, message_, timeouts, [this] { return Terminated(); },
            [](const std::string&) {});
    } catch (const std::exception& e) {
        result_ = {false, e.what()};
    }
    // Names the interruption just where the sender gave no error text; a mail already sent stays
    // sent.
    if (Terminated() && !result_.sent && result_.error.empty()) result_.error = "keskeytetty";
}

}  // namespace vdl::ui
