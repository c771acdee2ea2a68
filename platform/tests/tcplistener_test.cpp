// The worker-loop TCP server: accepting, reading, and replies that drain to a slow client.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/error.h"
#include "platform/net/tcplistener.h"
#include "platform/thread/posixpollbackend.h"

namespace vdl::platform {
namespace {

int ConnectTo(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // A small window, so the server's reply has to wait for the client.
    const int small = 4096;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &sa.sin_addr);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    return fd;
}

TEST(TcpListener, AReplyLargerThanTheBuffersReachesAClientThatReadsLateWholeAndThenTheClose) {
    WorkerLoop loop(SystemClock(), std::make_unique<PosixPollBackend>());
    TcpListener listener;
    listener.Listen("127.0.0.1", 0);
    std::unique_ptr<TcpServerConnection> conn;
    std::atomic<bool> closed{false};
    std::string reply(600000, '\0');
    for (std::size_t i = 0; i < reply.size(); ++i) reply[i] = static_cast<char>(i * 7 % 251);
    listener.Attach(loop, [&](Fd fd, const std::string& address, int) {
        EXPECT_EQ(address, "127.0.0.1");
        conn = std::make_unique<TcpServerConnection>(loop, std::move(fd));
        conn->OnData = [&](std::span<const std::uint8_t>) {
            conn->Send(reply);
            conn->CloseAfterSend();
        };
        conn->OnClosed = [&] { closed = true; };
    });
    const int fd = ConnectTo(listener.Port());
    ASSERT_EQ(::send(fd, "x", 1, 0), 1);
    // The client reads nothing until the server has filled every buffer on the way.
    for (int pass = 0; pass < 100000 && (!conn || conn->Queued() == 0); ++pass) loop.PumpMessages();
    ASSERT_TRUE(conn);
    ASSERT_GT(conn->Queued(), 0u);
    std::string got;
    std::thread reader([&] {
        char buf[65536];
        ssize_t n;
        while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0)
            got.append(buf, static_cast<std::size_t>(n));
        // The server's close came in order after the data; the client closes its side too.
        ::shutdown(fd, SHUT_WR);
    });
    while (!closed) loop.PumpMessages();
    reader.join();
    ::close(fd);
    EXPECT_EQ(got.size(), reply.size());
    EXPECT_TRUE(got == reply);
}

// A text and a shared block leave in order, the block written from where it lies (the
// connection holds a reference, no copy), and OnDrained tells once when the last byte is out.
TEST(TcpListener, ATextAndASharedBlockReachALateReaderAndDrainedFollows) {
    WorkerLoop loop(SystemClock(), std::make_unique<PosixPollBackend>());
    TcpListener listener;
    listener.Listen("127.0.0.1", 0);
    std::unique_ptr<TcpServerConnection> conn;
    int drained = 0;
    auto block = std::make_shared<std::vector<std::uint8_t>>(700000);
    for (std::size_t i = 0; i < block->size(); ++i)
        (*block)[i] = static_cast<std::uint8_t>(i * 13 % 251);
    const std::string text = "HEAD:";
    listener.Attach(loop, [&](Fd fd, const std::string&, int) {
        conn = std::make_unique<TcpServerConnection>(loop, std::move(fd));
        conn->OnData = [&](std::span<const std::uint8_t>) {
            conn->Send(text, block);
            conn->Send("TAIL");
        };
        conn->OnDrained = [&] { ++drained; };
    });
    const int fd = ConnectTo(listener.Port());
    ASSERT_EQ(::send(fd, "x", 1, 0), 1);
    for (int pass = 0; pass < 100000 && (!conn || conn->Queued() == 0); ++pass) loop.PumpMessages();
    ASSERT_TRUE(conn);
    ASSERT_GT(conn->Queued(), 0u);
    EXPECT_EQ(drained, 0);
    const std::size_t total = text.size() + block->size() + 4;
    std::string got;
    std::thread reader([&] {
        char buf[65536];
        ssize_t n;
        while (got.size() < total && (n = ::recv(fd, buf, sizeof buf, 0)) > 0)
            got.append(buf, static_cast<std::size_t>(n));
    });
    while (drained == 0) loop.PumpMessages();
    reader.join();
    EXPECT_EQ(drained, 1);
    EXPECT_EQ(block.use_count(), 1);
    ASSERT_EQ(got.size(), total);
    EXPECT_EQ(got.substr(0, 5), "HEAD:");
    EXPECT_TRUE(
        std::equal(block->begin(), block->end(), got.begin() + 5,
                   [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); }));
    EXPECT_EQ(got.substr(total - 4), "TAIL");
    ::close(fd);
}

// While reading is off (a request runs or waits), a client that closes its side is noticed at
// once only by a connection told to end on it; the other notices when it reads again.
TEST(TcpListener, APeerThatClosesWhileReadingIsOffEndsTheConnectionWhenToldTo) {
    WorkerLoop loop(SystemClock(), std::make_unique<PosixPollBackend>());
    TcpListener listener;
    listener.Listen("127.0.0.1", 0);
    std::vector<std::unique_ptr<TcpServerConnection>> conns;
    std::vector<int> closed;
    listener.Attach(loop, [&](Fd fd, const std::string&, int) {
        const int index = static_cast<int>(conns.size());
        conns.push_back(std::make_unique<TcpServerConnection>(loop, std::move(fd)));
        conns.back()->SetReading(false);
        conns.back()->SetEndOnPeerClose(index == 0);
        conns.back()->OnClosed = [&closed, index] { closed.push_back(index); };
    });
    const int watched = ConnectTo(listener.Port());
    while (conns.empty()) loop.PumpMessages();
    const int other = ConnectTo(listener.Port());
    while (conns.size() < 2) loop.PumpMessages();
    ::close(watched);
    ::close(other);
    loop.WaitPumping(std::chrono::milliseconds(300), [&] { return !closed.empty(); });
    loop.WaitPumping(std::chrono::milliseconds(100));
    EXPECT_EQ(closed, std::vector<int>{0});
    conns[1]->SetReading(true);
    loop.WaitPumping(std::chrono::milliseconds(1000), [&] { return closed.size() == 2; });
    EXPECT_EQ(closed, (std::vector<int>{0, 1}));
}

TEST(TcpListener, ABusyPortGivesTheSystemText) {
    TcpListener a;
    a.Listen("127.0.0.1", 0);
    TcpListener b;
    try {
        b.Listen("127.0.0.1", a.Port());
        FAIL() << "listened twice";
    } catch (const VdlError& e) {
        EXPECT_STREQ(e.what(), "Address already in use");
    }
}

}  // namespace
}  // namespace vdl::platform
