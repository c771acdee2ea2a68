/*
 * Looks up both settings in the environment on each call, caching nothing and treating an unset
 * variable as empty.
 */
#include "platform/hostidentity.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace vdl::platform {

namespace {

std::string EnvOrEmpty(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

}  // namespace

std::string InstallationName() {
    if (auto named = EnvOrEmpty("VARDOLIN_SERVER_NAME"); !named.empty()) return named;
    char host[HOST_NAME_MAX + 1] = {};
    // The last byte is withheld, so a name filling the rest still ends in zero.
    if (gethostname(host, sizeof host - 1) != 0) return {};
    return host;
}

std::string ListenAddress() {
    return EnvOrEmpty("VARDOLIN_LISTEN_ADDRESS");
}

}  // namespace vdl::platform
