/*
 * Moves the proxy settings between two settings records and one form struct, with the port held as
 * text until it passes the check.
 */
#include "ui/preferences/proxysettings.h"

#include <charconv>
#include <string_view>

namespace vdl::ui {

ProxyValues LoadProxyValues(const vdl::engine::tconfigrec& config,
                            const vdl::engine::textra1rec& extra1) {
    return ProxyValues{config.UseProxy(), config.ProxyServer(), std::to_string(config.ProxyPort()),
                       extra1.ProxyUser(), extra1.ProxyPassword()};
}

std::optional<int> ProxyPortOf(const std::string& text) {
    std::string_view t(text);
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    int v = 0;
    // from_chars skips no spaces and stops at the first odd character, hence the trimming and the
    // test on end: " 8080 " gives 8080, while "80x" and "70000" are refused.
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || ec != std::errc{} || end != t.data() + t.size() || v < 0 || v > 65535)
        return std::nullopt;
    return v;
}

bool StoreProxyValues(const ProxyValues& values, vdl::engine::tconfigrec& config,
                      vdl::engine::textra1rec& extra1) {
    const auto port = ProxyPortOf(values.port);
    // Checked ahead of the first setter, so a refused port leaves both records untouched.
    if (!port) return false;
    config.SetUseProxy(values.use);
    config.SetProxyServer(values.server);
    config.SetProxyPort(*port);
    extra1.SetProxyUser(values.user);
    extra1.SetProxyPassword(values.password);
    return true;
}

}  // namespace vdl::ui
