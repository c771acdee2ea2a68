/*
 * Drives a TCP client against a scripted server on loopback. Connect only starts the work: the
 * handlers run while the test pumps the WorkerLoop, so each test sets its handlers, connects and
 * pumps until the expected end. The fixture's handlers note events and codes in events_ and
 * collect bytes in data_, and tests replace single handlers where they need other behaviour. Bad
 * settings and sending while unconnected throw at the call, whereas a refused or reset connection
 * arrives as events.
 */
#include "platform/net/tcpclient.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/thread/workerloop.h"
#include "testing/fakeserver.h"

namespace {

using namespace std::chrono_literals;
using vdl::platform::TcpClient;
using vdl::platform::VdlError;
using vdl::platform::WorkerLoop;
using vdl::testing::FakeConnection;
using vdl::testing::FakeServer;

class TcpClientTest : public ::testing::Test {
  protected:
    // Declared before tcp_, which is constructed with it and destroyed before it.
    WorkerLoop loop_;
    TcpClient tcp_{loop_};
    std::vector<std::string> events_;
    std::string data_;

    void SetUp() override {
        tcp_.SetLinger(false);
        tcp_.OnConnected = [this](int code, const std::string&) {
            events_.push_back("connected " + std::to_string(code));
        };
        tcp_.OnDataIn = [this](std::string_view chunk) {
            // TCP may split or join what the peer sent, so consecutive chunks count as one data
            // event and the expected lists stay stable.
            if (events_.empty() || events_.back() != "data") events_.push_back("data");
            data_.append(chunk);
        };
        tcp_.OnDisconnected = [this](int code, const std::string&) {
            events_.push_back("disconnected " + std::to_string(code));
        };
        tcp_.OnError = [this](int code, const std::string&) {
            events_.push_back("error " + std::to_string(code));
        };
    }
    void ConnectTo(const FakeServer& server) {
        tcp_.SetRemoteHost("127.0.0.1");
        tcp_.SetRemotePort(server.Port());
        tcp_.Connect();
    }
    // Pumps until done() or five seconds have passed.
    // The bound only matters when a test fails: a loaded machine under the sanitizers may need
    // many seconds to move megabytes through loopback.
    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = 5000ms) {
        loop_.WaitPumping(bound, done);
        // Asks again, so that the result tells whether the condition holds rather than how the
        // wait ended.
        return done();
    }
    bool Ended() const { return !events_.empty() && events_.back().starts_with("disconnected"); }
};

TEST_F(TcpClientTest, ConnectsSendsAndReceivesAnEcho) {
    FakeServer server([](FakeConnection& conn) {
        if (auto line = conn.ReadUntil("\n")) conn.Send("echo:" + *line);
        conn.Close();
    });
    int ready = 0;
    tcp_.OnReadyToSend = [&] { ++ready; };
    // Replaces the fixture's handler, so it has to note the event itself before it sends.
    tcp_.OnConnected = [&](int code, const std::string&) {
        events_.push_back("connected " + std::to_string(code));
        tcp_.Send("0110\n");
    };
    ConnectTo(server);
    ASSERT_TRUE(PumpUntil([&] { return Ended(); }));
    EXPECT_EQ(data_, "echo:0110\n");
    EXPECT_EQ(events_, (std::vector<std::string>{"connected 0", "data", "disconnected 0"}));
    EXPECT_GE(ready, 1);
    EXPECT_EQ(server.Received(0), "0110\n");
}

TEST_F(TcpClientTest, DisconnectInsideDataInEndsAtOnce) {
    FakeServer server([](FakeConnection& conn) {
        conn.Send("first");
        conn.Pause(30ms);
        conn.Send("second");
        conn.WaitForPeerClose();
    });
    // Does not note a data event, so the list below holds just the connect and a single
    // disconnect, despite the two Disconnect calls.
    tcp_.OnDataIn = [&](std::string_view chunk) {
        data_.append(chunk);
        tcp_.Disconnect();
        tcp_.Disconnect();  // a second one finds nothing to close
    };
    ConnectTo(server);
    ASSERT_TRUE(PumpUntil([&] { return Ended(); }));
    // Longer than the server's 30 ms pause, to give the second piece time to show up if the client
    // were still reading.
    loop_.WaitPumping(60ms);
    EXPECT_EQ(data_.substr(0, 5), "first");
    EXPECT_EQ(data_.find("second"), std::string::npos);
    EXPECT_EQ(events_, (std::vector<std::string>{"connected 0", "disconnected 0"}));
    EXPECT_FALSE(tcp_.Connected());
    EXPECT_TRUE(server.WaitForFinishedScripts(1)) << "the server saw the close";
}

TEST_F(TcpClientTest, AHandlerThatPumpsDoesNotGetTheNextChunkInsideTheCurrentOne) {
    FakeServer server([](FakeConnection& conn) {
        // The pieces are 10 ms apart while the handler pumps for 40 ms, so later ones arrive while
        // it is still running.
        for (const char* piece : {"AAAA", "BBBB", "CCCC"}) {
            conn.Send(piece);
            conn.Pause(10ms);
        }
        conn.Close();
    });
    int depth = 0;
    int max_depth = 0;
    tcp_.OnDataIn = [&](std::string_view chunk) {
        // A chunk delivered from inside the handler's own pumping would raise depth to 2.
        max_depth = std::max(max_depth, ++depth);
        data_.append(chunk);
        loop_.WaitPumping(40ms);  // a pacing wait
        --depth;
    };
    ConnectTo(server);
    ASSERT_TRUE(PumpUntil([&] { return Ended(); }));
    EXPECT_EQ(max_depth, 1);
    EXPECT_EQ(data_, "AAAABBBBCCCC");
}

TEST_F(TcpClientTest, PeerResetReportsDisconnectedWithItsCode) {
    FakeServer server([](FakeConnection& conn) {
        conn.Send("partial picture");
        // Gives the client time to read the data first, since a reset can discard bytes that have
        // not been read yet.
        conn.Pause(30ms);
        conn.Reset();
    });
    ConnectTo(server);
    ASSERT_TRUE(PumpUntil([&] { return Ended(); }));
    EXPECT_EQ(data_, "partial picture");
    // An orderly close is reported with code 0, a reset with ECONNRESET.
    EXPECT_EQ(events_, (std::vector<std::string>{"connected 0", "data",
                                                 "disconnected " + std::to_string(ECONNRESET)}));
}

TEST_F(TcpClientTest, RefusedConnectionRaisesConnectedWithTheCodeThenErrorThenDisconnected) {
    int port = 0;
    {
        // Exists only to obtain a port number. Once the server is destroyed nothing listens there,
        // and the connection is refused.
        FakeServer gone(nullptr);
        port = gone.Port();
    }
    tcp_.SetRemoteHost("127.0.0.1");
    tcp_.SetRemotePort(port);
    tcp_.Connect();
    EXPECT_TRUE(events_.empty()) << "events come from the loop, not from inside Connect";
    ASSERT_TRUE(PumpUntil([&] { return Ended(); }));
    const std::string code = std::to_string(ECONNREFUSED);
    // OnConnected is raised for a failed attempt too, so a handler has to look at its code before
    // it sends.
    EXPECT_EQ(events_, (std::vector<std::string>{"connected " + code, "error " + code,
                                                 "disconnected " + code}));
    EXPECT_THROW(tcp_.Send("x"), VdlError);
}

TEST_F(TcpClientTest, BadSettingsFailAtConnect) {
    tcp_.SetRemoteHost("");
    tcp_.SetRemotePort(80);
    EXPECT_THROW(tcp_.Connect(), VdlError);
    tcp_.SetRemoteHost("127.0.0.1");
    // Just outside the valid range of 1 to 65535. The setter accepts them, and Connect is what
    // throws.
    for (const int port : {0, -1, 65536}) {
        tcp_.SetRemotePort(port);
        EXPECT_THROW(tcp_.Connect(), VdlError) << port;
    }
    // The .invalid domain is reserved and does not resolve. A failed lookup throws from Connect,
    // unlike a refused connection.
    tcp_.SetRemoteHost("no-such-host.invalid");
    tcp_.SetRemotePort(80);
    EXPECT_THROW(tcp_.Connect(), VdlError);
    EXPECT_THROW(tcp_.Send("x"), VdlError) << "not connected";
}

TEST_F(TcpClientTest, ALargeSendIsBufferedAndDrainsToAReader) {
    // More than the socket takes, to a peer that reads only after a while.
    std::string got;
    // got is filled on the server's side, so the test reads it only after WaitForFinishedScripts
    // has returned.
    FakeServer server([&](FakeConnection& conn) {
        conn.Pause(50ms);
        conn.WaitForPeerClose(120s);
        got = conn.TakeUnread();
    });
    int ready = 0;
    tcp_.OnReadyToSend = [&] { ++ready; };
    ConnectTo(server);
    ASSERT_TRUE(PumpUntil([&] { return tcp_.Connected(); }));
    // OnReadyToSend may already have fired for the connection itself, so the later wait looks for
    // a rise above this count.
    const int ready_after_connect = ready;
    std::string sent;
    // Each block is cut from one pattern rather than filled byte by byte: under
    // ThreadSanitizer the byte loop took longer than the reader took to drain the socket, so
    // nothing was ever left to buffer.
    std::string pattern((1 << 20) + 64, '\0');
    // The 64 spare bytes let each block start one byte further on and still be a full 1 MiB.
    // Blocks therefore differ, and a lost or swapped one shows in the comparison.
    for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<char>(i % 251);
    // Stops as soon as something is left in the client's buffer, or after 64 MiB at most.
    for (int block = 0; block < 64 && tcp_.BytesWaiting() == 0; ++block) {
        const std::string bytes = pattern.substr(static_cast<std::size_t>(block), 1 << 20);
        tcp_.Send(bytes);
        sent += bytes;
    }
    ASSERT_GT(tcp_.BytesWaiting(), 0u) << "the socket took everything; nothing was buffered";
    ASSERT_TRUE(PumpUntil([&] { return tcp_.BytesWaiting() == 0 && ready > ready_after_connect; },
                          60000ms));
    // Called only after the buffer has drained; the close is what lets the server's script go on
    // and collect the bytes.
    tcp_.Disconnect();
    ASSERT_TRUE(server.WaitForFinishedScripts(1, 60s));
    EXPECT_EQ(got.size(), sent.size());
    // Compared inside EXPECT_TRUE so that a failure does not print megabytes.
    EXPECT_TRUE(got == sent);
}

TEST_F(TcpClientTest, ConnectAgainFromInsideDisconnected) {
    FakeServer server([](FakeConnection& conn) {
        conn.Send(conn.Index() == 0 ? "one" : "two");
        conn.Close();
    });
    int disconnects = 0;
    tcp_.OnDisconnected = [&](int, const std::string&) {
        // Reconnects only the first time, using the host and port that are still set; without the
        // count it would go on reconnecting.
        if (++disconnects == 1) tcp_.Connect();
    };
    ConnectTo(server);
    ASSERT_TRUE(PumpUntil([&] { return disconnects == 2; }));
    EXPECT_EQ(data_, "onetwo");
    EXPECT_EQ(server.ConnectionCount(), 2u);
}

}  // namespace
