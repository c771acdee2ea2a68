/*
 * Runs one libcurl easy transfer to its end on the calling thread. The constructor sets the time
 * limits, the error buffer and a progress callback that asks the caller's stop test. The caller
 * then adds its own options through Handle() and calls Perform(), after which Error() and Code()
 * hold the outcome.
 */
#include "platform/net/curlblockingtransfer.h"

#include "platform/error.h"
#include "platform/net/curl.h"

namespace vdl::platform {
namespace {

// A fresh handle, or none when libcurl cannot be set up.
CURL* NewHandle() {
    try {
        CurlGlobalInit();
    } catch (const std::exception&) {
        return nullptr;
    }
    return curl_easy_init();
}

}  // namespace

CurlBlockingTransfer::CurlBlockingTransfer(std::chrono::milliseconds connect_timeout,
                                           std::chrono::milliseconds total_timeout,
                                           std::function<bool()> stop)
    : curl_(NewHandle()), stop_(std::move(stop)) {
    // NewHandle turns a failed global set-up into null as well, so this one test covers both
    // failures.
    if (!curl_) throw VdlError("Yhteyttä ei voitu luoda");
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connect_timeout.count()));
    curl_easy_setopt(curl_, CURLOPT_TIMEOUT_MS, static_cast<long>(total_timeout.count()));
    // FTP and SMTP servers that accept the connection and then fall silent.
    curl_easy_setopt(curl_, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                     static_cast<long>((connect_timeout.count() + 999) / 1000));
    curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, error_buffer_);
    // libcurl calls the progress function only while this option is 0; without it stop_ would not
    // be asked.
    curl_easy_setopt(curl_, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl_, CURLOPT_XFERINFOFUNCTION, &CurlBlockingTransfer::Progress);
    curl_easy_setopt(curl_, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(curl_, CURLOPT_FOLLOWLOCATION, 0L);
}

CurlBlockingTransfer::~CurlBlockingTransfer() {
    curl_easy_cleanup(curl_);
}

int CurlBlockingTransfer::Progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<CurlBlockingTransfer*>(self);
    // A non-zero result makes libcurl abort the transfer; with an empty stop_ it runs on.
    return t->stop_ && t->stop_() ? 1 : 0;
}

bool CurlBlockingTransfer::Perform() {
    // Emptied first, so that text left by an earlier run is not reported for this one.
    error_buffer_[0] = 0;
    const CURLcode rc = curl_easy_perform(curl_);
    code_ = rc;
    if (rc == CURLE_OK) {
        error_.clear();
        return true;
    }
    error_ = error_buffer_[0] ? error_buffer_ : curl_easy_strerror(rc);
    return false;
}

}  // namespace vdl::platform
