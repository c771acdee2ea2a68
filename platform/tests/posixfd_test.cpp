#include "platform/posixfd.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include <gtest/gtest.h>

namespace {

using vdl::platform::Fd;

// A connected pair: the test keeps `peer` and learns from it whether `end` was closed.
struct Pair {
    Pair() {
        int fds[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        end = fds[0];
        peer = Fd(fds[1]);
    }
    bool EndClosed() const {
        const char c = 'x';
        return ::send(peer.get(), &c, 1, MSG_NOSIGNAL | MSG_DONTWAIT) < 0 && errno == EPIPE;
    }
    int end = -1;
    Fd peer;
};

// Moving hands the descriptor on: the source owns nothing, the target closes it once; a
// move-assignment first closes what the target held.
TEST(Fd, MoveHandsTheDescriptorOnAndClosesEachOnce) {
    Pair a;
    Pair b;
    {
        Fd first(a.end);
        Fd moved(std::move(first));
        EXPECT_FALSE(first.ok());
        EXPECT_EQ(moved.get(), a.end);

        Fd other(b.end);
        other = std::move(moved);
        EXPECT_TRUE(b.EndClosed());
        EXPECT_FALSE(a.EndClosed());
        EXPECT_EQ(other.get(), a.end);
        EXPECT_FALSE(moved.ok());
    }
    EXPECT_TRUE(a.EndClosed());
}

}  // namespace
