/*
 * Checks that the installation name is read from the environment and falls back to the host name,
 * while the listen address falls back to an empty string.
 */
#include "platform/hostidentity.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace vdl::platform {
namespace {

TEST(HostIdentity, NamesFromTheEnvironmentElseTheHost) {
    // The buffer is zeroed and gethostname is kept off its last byte, so the name stays
    // terminated.
    char host[HOST_NAME_MAX + 1] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);

    unsetenv("VARDOLIN_SERVER_NAME");
    unsetenv("VARDOLIN_LISTEN_ADDRESS");
    EXPECT_EQ(InstallationName(), host);
    EXPECT_EQ(ListenAddress(), "");

    setenv("VARDOLIN_SERVER_NAME", "", 1);  // empty counts as unset
    EXPECT_EQ(InstallationName(), host);

    setenv("VARDOLIN_SERVER_NAME", "site-b", 1);
    setenv("VARDOLIN_LISTEN_ADDRESS", "127.0.0.2", 1);
    EXPECT_EQ(InstallationName(), "site-b");
    EXPECT_EQ(ListenAddress(), "127.0.0.2");
    unsetenv("VARDOLIN_SERVER_NAME");
    unsetenv("VARDOLIN_LISTEN_ADDRESS");
}

}  // namespace
}  // namespace vdl::platform
