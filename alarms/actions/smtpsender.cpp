#include "alarms/actions/smtpsender.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "alarms/actions/alarmtokens.h"
#include "platform/cp1252.h"
#include "platform/net/curl.h"
#include "platform/net/curlblockingtransfer.h"

namespace vdl::alarms {
namespace {

struct Reader {
    const std::string* text;
    std::size_t pos = 0;
};

std::size_t ReadMessage(char* buffer, std::size_t size, std::size_t count, void* user) {
    auto* r = static_cast<Reader*>(user);
    const std::size_t n = std::min(size * count, r->text->size() - r->pos);
    std::memcpy(buffer, r->text->data() + r->pos, n);
    r->pos += n;
    return n;
}

struct UrlFree {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

}  // namespace

namespace {

// One attempt; login_options as libcurl takes them ("" for its own choice of mechanism).
SmtpSendResult Attempt(const SmtpAccount& account, const ServerAddress& server,
                       const std::vector<std::string>& recipients, const std::string& message,
                       const ActionTimeouts& timeouts, const std::function<bool()>& stop,
                       const char* login_options, bool* no_mechanism) {
    SmtpSendResult result;
    vdl::platform::CurlBlockingTransfer transfer(timeouts.connect, timeouts.total, stop);
    CURL* c = transfer.Handle();
    const std::string address = "smtp://" + server.host + ":" + std::to_string(server.port);
    curl_easy_setopt(c, CURLOPT_URL, address.c_str());
    const std::string from = "<" + account.from + ">";
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.c_str());

    std::vector<std::string> bracketed;
    for (const auto& r : recipients) bracketed.push_back("<" + r + ">");
    vdl::platform::CurlSlist rcpt;
    try {
        rcpt = vdl::platform::MakeCurlSlist(bracketed);
    } catch (const std::exception&) {
        result.error = "out of memory";
        return result;
    }
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());

    // The station's log-ons are Windows-1252 bytes, as servers have always received them.
    const std::string user = vdl::platform::Utf8ToCp1252(account.user);
    const std::string password = vdl::platform::Utf8ToCp1252(account.password);
    if (!account.user.empty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.c_str());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.c_str());
        if (*login_options) curl_easy_setopt(c, CURLOPT_LOGIN_OPTIONS, login_options);
        // "AUTH LOGIN" alone, then the user and the password each on a line of their own.
        curl_easy_setopt(c, CURLOPT_SASL_IR, 0L);
    }

    Reader reader{&message};
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &ReadMessage);
    curl_easy_setopt(c, CURLOPT_READDATA, &reader);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);

    result.sent = transfer.Perform();
    if (!result.sent) {
        result.error = transfer.Error();
        *no_mechanism = transfer.Code() == CURLE_LOGIN_DENIED &&
                        result.error.find("No known authentication") != std::string::npos;
    }
    return result;
}

}  // namespace

SmtpSendResult SendSmtpMail(const SmtpAccount& account, const std::vector<std::string>& recipients,
                            const std::string& message, const ActionTimeouts& timeouts,
                            const std::function<bool()>& stop,
                            const std::function<void(const std::string&)>& server_error) {
    const ServerAddress server = ParseServerText(account.server_text, 25);

    // A host name the client refuses is reported and the mail still attempted, so the
    // operator sees both the spelling problem and the failure.
    std::unique_ptr<CURLU, UrlFree> url(curl_url());
    const CURLUcode uc = curl_url_set(url.get(), CURLUPART_HOST, server.host.c_str(), 0);
    if (uc != CURLUE_OK && server_error) server_error(curl_url_strerror(uc));

    // AUTH LOGIN when the server offers it; a server without it gets the client's own choice.
    bool no_mechanism = false;
    auto result =
        Attempt(account, server, recipients, message, timeouts, stop, "AUTH=LOGIN", &no_mechanism);
    if (!result.sent && no_mechanism)
        result = Attempt(account, server, recipients, message, timeouts, stop, "", &no_mechanism);
    return result;
}

}  // namespace vdl::alarms
