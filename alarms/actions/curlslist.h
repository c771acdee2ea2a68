#pragma once
// A libcurl string list (header lines, recipients, FTP commands), freed with its owner.
#include <curl/curl.h>

#include <memory>

namespace vdl::alarms {

struct CurlSlistFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlSlist = std::unique_ptr<curl_slist, CurlSlistFree>;

}  // namespace vdl::alarms
