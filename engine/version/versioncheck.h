#pragma once
// The check for a newer program version: one GET of the version file, on the calling worker
// thread's own loop and client, never on the main thread. Connecting may take 10 s and the
// whole request 20 s; a reply that is not 2xx, one that grows past the cap and any network
// failure make the result failed. The station's proxy is used as every other request of the
// station uses it (its own Proxy-Authorization line, Basic, no log-on of the site's own).
#include <chrono>
#include <string>
#include <string_view>

#include "engine/camera/camerahost.h"
#include "engine/version/versionrule.h"
#include "platform/thread/workerloop.h"

namespace vdl::engine {

inline constexpr std::chrono::milliseconds kVersionConnectTimeout{10000};
inline constexpr std::chrono::milliseconds kVersionTotalTimeout{20000};
// The version file under the site's address.
inline constexpr std::string_view kVersionFileName = "vdlprover_FI.txt";

struct VersionRequest {
    std::string url;  // the version file's whole address
    ProxySettings proxy;
    std::chrono::milliseconds connect_timeout = kVersionConnectTimeout;
    std::chrono::milliseconds total_timeout = kVersionTotalTimeout;
};

struct VersionOutcome {
    VersionResult result = VersionResult::kFailed;
    std::string reply;  // the whole reply, when understood (shown as plain text)
    std::string error;  // why it failed, for the error log
};

// The version file's address under a site address ("" stays "": no check).
std::string VersionFileUrl(std::string_view site);

// Never throws: a failure is a result. A thread told to terminate ends its request at once.
VersionOutcome CheckVersion(vdl::platform::WorkerLoop& loop, const VersionRequest& request,
                            std::string_view stamp_digits);

}  // namespace vdl::engine
