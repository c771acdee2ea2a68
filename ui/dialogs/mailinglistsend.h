#pragma once
// One mailing-list mail sent on a thread of its own (the main thread keeps running while the
// mail server answers); the result comes back on the main thread.
#include <functional>
#include <string>
#include <vector>

#include "alarms/actions/smtpsender.h"
#include "platform/thread/td5thread.h"

namespace vdl::ui {

class MailingListSend final : public vdl::platform::Td5Thread {
  public:
    MailingListSend(vdl::alarms::SmtpAccount account, std::vector<std::string> recipients,
                    std::string message, std::function<void(const vdl::alarms::SmtpSendResult&)> done);
    ~MailingListSend() override;

  protected:
    void Execute() override;

  private:
    vdl::alarms::SmtpAccount account_;
    std::vector<std::string> recipients_;
    std::string message_;
    vdl::alarms::SmtpSendResult result_;
};

}  // namespace vdl::ui
