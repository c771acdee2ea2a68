#pragma once
// Small shared pieces of libcurl use: its one-time global set-up and string lists (header
// lines, mail recipients, FTP commands) freed with their owner.
#include <curl/curl.h>

#include <memory>
#include <string>
#include <vector>

namespace vdl::platform {

// libcurl's global set-up is not thread-safe; the first user does it once. Throws VdlError
// when it fails.
void CurlGlobalInit();

struct CurlSlistFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlSlist = std::unique_ptr<curl_slist, CurlSlistFree>;

// All of `lines` as one list (empty lines: no list). Throws VdlError when memory runs out;
// nothing half built is left behind.
CurlSlist MakeCurlSlist(const std::vector<std::string>& lines);

}  // namespace vdl::platform
