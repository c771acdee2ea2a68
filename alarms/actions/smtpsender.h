#pragma once
// Sends one finished mail text over SMTP with libcurl: the server text gives host and port
// (25 when it names none), recipients come from the comma-separated list, and when a user is
// set the log-on uses AUTH LOGIN (user and password in Base64, each on its own line) when the
// server offers it, else PLAIN.
#include <functional>
#include <string>
#include <vector>

#include "alarms/actions/actiontimeouts.h"

namespace vdl::alarms {

struct SmtpAccount {
    std::string server_text;  // "host" or "host:port"
    std::string user;         // empty: no log-on
    std::string password;
    std::string from;
};

struct SmtpSendResult {
    bool sent = false;
    std::string error;
};

// server_error receives the text of a host name the client refuses; the mail is attempted
// anyway. stop() ends a transfer early.
SmtpSendResult SendSmtpMail(const SmtpAccount& account, const std::vector<std::string>& recipients,
                            const std::string& message, const ActionTimeouts& timeouts,
                            const std::function<bool()>& stop,
                            const std::function<void(const std::string&)>& server_error);

}  // namespace vdl::alarms
