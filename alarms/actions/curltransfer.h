#pragma once
// One blocking libcurl transfer of an alarm action: bounded by the action time-outs, with no
// signals (the station is many-threaded) and given up early when the action is asked to stop.
#include <curl/curl.h>

#include <functional>
#include <string>

#include "alarms/actions/actiontimeouts.h"

namespace vdl::alarms {

class CurlTransfer {
  public:
    // stop() is asked while the transfer runs; true ends it.
    CurlTransfer(const ActionTimeouts& timeouts, std::function<bool()> stop);
    ~CurlTransfer();
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;

    CURL* Handle() const { return curl_; }
    // Runs the transfer; true on success, else Error() tells why.
    bool Perform();
    const std::string& Error() const { return error_; }
    CURLcode Code() const { return code_; }

  private:
    static int Progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

    CURL* curl_;
    std::function<bool()> stop_;
    char error_buffer_[CURL_ERROR_SIZE] = {};
    std::string error_;
    CURLcode code_ = CURLE_OK;
};

}  // namespace vdl::alarms
