#pragma once
// The pull driver (type 1): one GET per picture on a kept-alive connection. A reply with a
// Content-Length is complete at that many bytes; one without is complete when it ends.
#include <string_view>

#include "engine/http/driverhost.h"

namespace vdl::engine::http {

// One run: one request, at most one picture. True when it brought a picture; false after a
// failure, an empty reply or the watchdog giving up, so the caller goes to the reconnect
// pause instead of asking again at once.
bool FetchJpegPull(DriverHost& host);

// The transfer handler; sets frame_done once it has handed a complete picture on.
void PullTransfer(DriverHost& host, std::string_view chunk, bool& frame_done);

}  // namespace vdl::engine::http
