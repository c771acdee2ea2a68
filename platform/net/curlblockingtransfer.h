#pragma once
// One blocking libcurl transfer on the calling thread (mail, FTP): bounded by a connect and an
// overall time-out, with no signals (the station is many-threaded) and given up early when
// the caller's stop test says so.
#include <curl/curl.h>

#include <chrono>
#include <functional>
#include <string>

namespace vdl::platform {

class CurlBlockingTransfer {
  public:
    // stop() is asked while the transfer runs; true ends it. Throws VdlError when libcurl
    // cannot be set up.
    CurlBlockingTransfer(std::chrono::milliseconds connect_timeout,
                         std::chrono::milliseconds total_timeout, std::function<bool()> stop);
    ~CurlBlockingTransfer();
    CurlBlockingTransfer(const CurlBlockingTransfer&) = delete;
    CurlBlockingTransfer& operator=(const CurlBlockingTransfer&) = delete;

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

}  // namespace vdl::platform
