#include "platform/net/curl.h"

#include <mutex>

#include "platform/error.h"

namespace vdl::platform {

void CurlGlobalInit() {
    static std::once_flag once;
    static CURLcode result = CURLE_OK;
    std::call_once(once, [] { result = curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (result != CURLE_OK) throw VdlError("HTTP-kirjastoa ei voitu alustaa");
}

CurlSlist MakeCurlSlist(const std::vector<std::string>& lines) {
    CurlSlist list;
    for (const std::string& line : lines) {
        curl_slist* grown = curl_slist_append(list.get(), line.c_str());
        if (grown == nullptr) throw VdlError("Muisti loppui");
        // curl_slist_append returns the head it was given, or a new one for an empty list.
        (void)list.release();
        list.reset(grown);
    }
    return list;
}

}  // namespace vdl::platform
