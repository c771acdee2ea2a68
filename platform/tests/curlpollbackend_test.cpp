/*
 * Runs CurlPollBackend against real descriptors, first on its own and then inside a WorkerLoop.
 * The direct tests check which events Wait writes back into its WaitFd array and how Wake ends a
 * wait. The last test chains the parts through one loop: the timer writes to a socket, the
 * socket's handler interrupts the HTTP request, and the call to Get then throws.
 */
#include "platform/net/curlpollbackend.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/net/httpclient.h"
#include "platform/thread/workerloop.h"
#include "platform/thread/workertimer.h"
#include "testing/fakecamera.h"
#include "testing/fakeserver.h"

namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;
using vdl::platform::CurlPollBackend;
using vdl::platform::HttpClient;
using vdl::platform::HttpError;
using vdl::platform::WaitFd;
using vdl::platform::WorkerLoop;
using vdl::platform::WorkerTimer;

struct Pipe {
    int fds[2] = {-1, -1};
    Pipe() { EXPECT_EQ(pipe(fds), 0); }
    ~Pipe() {
        for (const int fd : fds)
            if (fd >= 0) close(fd);
    }
    // Closing the write end is what gives the reader POLLHUP. The -1 keeps the destructor from
    // closing the same number again, which by then may belong to another descriptor.
    void CloseWriter() {
        close(fds[1]);
        fds[1] = -1;
    }
};

TEST(CurlPollBackendTest, ReportsTheExactEventsOfExtraDescriptors) {
    CurlPollBackend backend;
    Pipe quiet;
    Pipe data;
    Pipe hung;
    ASSERT_EQ(write(data.fds[1], "x", 1), 1);
    hung.CloseWriter();
    WaitFd fds[] = {{quiet.fds[0], POLLIN, 0},
                    {data.fds[0], POLLIN, 0},
                    {hung.fds[0], POLLIN, 0},
                    {data.fds[1], POLLOUT, 0}};
    backend.Wait(fds, 1000ms);
    EXPECT_EQ(fds[0].revents, 0);
    EXPECT_EQ(fds[1].revents, POLLIN);
    // A hang-up alone: curl's own wait does not report it, the socket handlers need it.
    EXPECT_EQ(fds[2].revents, POLLHUP);
    EXPECT_EQ(fds[3].revents, POLLOUT);
}

TEST(CurlPollBackendTest, AWakeEndsTheWaitAndIsKeptWhenItComesFirst) {
    CurlPollBackend backend;
    backend.Wake();
    auto start = Steady::now();
    // A lost wake-up would use up the 20 s, so the 10 s limit tells the two outcomes apart with
    // room for a slow machine.
    backend.Wait({}, 20s);
    EXPECT_LT(Steady::now() - start, 10s) << "a wake-up sent before the wait was lost";

    start = Steady::now();
    std::thread waker([&] {
        std::this_thread::sleep_for(20ms);
        backend.Wake();
    });
    backend.Wait({}, 20s);
    waker.join();
    EXPECT_LT(Steady::now() - start, 10s);

    start = Steady::now();
    backend.Wait({}, 0ms);
    EXPECT_LT(Steady::now() - start, 5s) << "a zero time-out only looks";
}

TEST(CurlPollBackendTest, IsTheDefaultOfAWorkerLoop) {
    WorkerLoop loop;
    EXPECT_NE(vdl::platform::CurlBackendOf(loop), nullptr);
}

TEST(CurlPollBackendTest, SocketsAndTimersAreServedWhileARequestRuns) {
    // One wait serves all three: a stalled HTTP request, a timer that writes into a socket
    // pair, and the socket's handler that ends the request.
    vdl::testing::FakeServer server([](vdl::testing::FakeConnection& conn) {
        // No answer is sent; the connection is held until the client closes it or 30 s pass, so
        // the interrupt is what has to end Get.
        if (vdl::testing::ReadHttpRequest(conn)) conn.WaitForPeerClose(30s);
    });
    WorkerLoop loop;
    HttpClient http(loop);
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    bool socket_seen = false;
    const auto id = loop.AddDescriptor(pair[0], POLLIN, [&](short revents) {
        if (!(revents & POLLIN)) return;
        char c;
        ASSERT_EQ(read(pair[0], &c, 1), 1);
        socket_seen = true;
        http.Interrupt();
    });
    WorkerTimer timer(loop);
    timer.SetInterval(30);
    timer.OnTimer = [&] {
        // Switched off first so the timer fires once and a single byte is written.
        timer.SetEnabled(false);
        ASSERT_EQ(write(pair[1], "!", 1), 1);
    };
    try {
        http.Get(server.Url("/"));
        ADD_FAILURE() << "the request should have been interrupted";
    } catch (const HttpError& e) {
        EXPECT_TRUE(e.Interrupted()) << e.what();
    }
    EXPECT_TRUE(socket_seen);
    // Removed before the close, so the loop is not left holding a closed descriptor.
    loop.RemoveDescriptor(id);
    close(pair[0]);
    close(pair[1]);
}

}  // namespace
