/*
 * Builds the version file's address, fetches the file with one GET and lets CompareVersionReply
 * judge the collected body. Each way of failing ends as a VersionOutcome with its own error text.
 * The transfer callback writes to reply and too_long, which are declared before the client so that
 * they outlive it.
 */
#include "engine/version/versioncheck.h"

#include <exception>

#include "platform/net/httpclient.h"

namespace vdl::engine {

std::string VersionFileUrl(std::string_view site) {
    if (site.empty()) return {};
    std::string url(site);
    // A site ending in "/v" and one ending in "/v/" give the same address.
    if (url.back() != '/') url += '/';
    return url + std::string(kVersionFileName);
}

VersionOutcome CheckVersion(vdl::platform::WorkerLoop& loop, const VersionRequest& request,
                            std::string_view stamp_digits) {
    VersionOutcome out;
    if (request.url.empty()) {
        out.error = "no version site";
        return out;
    }
    std::string reply;
    bool too_long = false;
    try {
        vdl::platform::HttpClient http(loop);
        http.SetUrl(request.url);
        http.SetConnectTimeout(request.connect_timeout);
        http.SetTimeout(request.total_timeout);
        // The close interrupts a check at once; nobody waits for its answer any more.
        http.SetTerminateGrace(std::chrono::milliseconds(0));
        const ProxySettings& proxy = request.proxy;
        if (proxy.on && !proxy.server.empty()) {
            http.SetProxyServer(proxy.server);
            http.SetProxyPort(proxy.port);
            vdl::platform::AddProxyLogin(http, proxy.user, proxy.password);
        }
        http.OnTransfer = [&](std::string_view chunk) {
            // Chunks after the cap are dropped. With 65000 bytes held, a chunk of 536 still fits
            // and one of 537 trips it.
            if (too_long) return;
            if (reply.size() + chunk.size() > kMaxVersionReplyBytes) {
                too_long = true;
                http.Interrupt();
                return;
            }
            reply.append(chunk);
        };
        http.Get();
    } catch (const std::exception& e) {
        // The interrupt may itself surface as an exception, whose text would hide the real cause.
        out.error = too_long ? "version reply longer than 64 KB" : e.what();
        return out;
    }
    // Covers a Get that returns normally after the interrupt; otherwise the cut-off reply would be
    // compared as if whole.
    if (too_long) {
        out.error = "version reply longer than 64 KB";
        return out;
    }
    out.result = CompareVersionReply(reply, stamp_digits);
    if (out.result == VersionResult::kFailed)
        out.error = "version reply not understood";
    else
        out.reply = std::move(reply);
    return out;
}

}  // namespace vdl::engine
