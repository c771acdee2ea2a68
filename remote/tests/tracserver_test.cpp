// Both servers over loopback: the client table, the password, the purge and the connection
// life on a fake clock, the bounds of connections and requests.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/thread/mainthread.h"
#include "remote/tests/remoteclient.h"
#include "remote/tracserver.h"
#include "testing/fakeclock.h"

namespace vdl::remote {
namespace {

using test::BinaryRequest;
using test::Client;
using test::OffMain;

// Runs a binary and an HTTP server on loopback, sharing one network thread, four workers and a
// fake clock, and talks to them over real sockets. A test changes settings or hooks first and then
// calls Start, which builds the servers from them. Time stands still until a test advances the
// clock and kicks the network thread. Where a request needs the main thread, the client side runs
// in OffMain so that the main thread can go on serving.
struct Servers : ::testing::Test {
    vdl::testing::FakeClock clock;
    RemoteHooks hooks;
    FrameBoard board;
    // Built with the clock and declared after it, so it is also destroyed before it.
    RemoteNetThread net{clock};
    RequestWorkers workers{4};
    tracsettingsrec settings;
    std::unique_ptr<tracserver> binary;
    std::unique_ptr<trachttpserver> http;

    Servers() {
        settings.set_allowrac(true);
        settings.set_racmaxclients(32);
        settings.set_racsn("vartio");
        settings.set_racservername("north-1");
        settings.set_rap("Secret");
        net.Resume();
    }
    void Start() {
        const ServerServices s{&clock, &net, &workers, &hooks, &board, "127.0.0.1"};
        binary = std::make_unique<tracserver>(s, settings);
        // Port 0 lets the system pick a free port, which the tests read back with Port().
        ASSERT_EQ(binary->Create(0), "");
        http = std::make_unique<trachttpserver>(s, settings);
        ASSERT_EQ(http->Create(0), "");
    }
    ~Servers() override {
        // The servers go first, while the workers and the network thread they were given pointers
        // to still run.
        binary.reset();
        http.reset();
        workers.Stop();
        net.Stop();
    }
    // One binary request on a new connection from `from`; its reply status (0 = none).
    std::int32_t Ask(std::int32_t code, const std::string& regid, const std::string& pass,
                     const char* from = "127.0.0.1") {
        // Each call opens its own connection, so whatever one call changes for the next is held by
        // the server, not by the connection.
        Client c(binary->Port(), from);
        c.Send(BinaryRequest(code, regid, pass));
        tremotereplyrec reply;
        std::string payload;
        return c.ReadReply(reply, payload) ? reply.status() : 0;
    }
    // Moves the fake clock and waits until the purge timer has ticked once more.
    void Tick(std::chrono::seconds by) {
        // Taken before the clock moves; a tick that came in between would otherwise be counted as
        // old, and the wait would run out its 20 s.
        const int before = binary->PurgeTicks();
        clock.Advance(by);
        net.Kick();
        ASSERT_TRUE(vdl::platform::MainThread::WaitServing(
            [&] { return binary->PurgeTicks() > before; }, std::chrono::seconds(20)));
    }
};

TEST_F(Servers, BinaryReplyCarriesNamesStatusAndEcho) {
    Start();
    Client c(binary->Port());
    std::string req = BinaryRequest(kCmdPing, "viewer", "Secret");
    // Low byte of the 32-bit tag at offset 60, so the tag reads 9.
    req[60] = 9;  // tag
    c.Send(req);
    tremotereplyrec reply;
    std::string payload;
    ASSERT_TRUE(c.ReadReply(reply, payload));
    EXPECT_EQ(reply.status(), RemoteStatusOk);
    // The setting is north-1, but the reply carries only north.
    EXPECT_EQ(reply.servername(), "north");
    EXPECT_EQ(reply.systemname(), "vartio");
    EXPECT_EQ(reply.Request().tag(), 9);
    // The binary form echoes the password with its capitals; the HTTP form echoes it lower-cased.
    EXPECT_EQ(reply.Request().authpass(), "Secret");
    EXPECT_NE(reply.server_time(), kHttpMarkerServerTime);
    EXPECT_EQ(reply.payload_length(), 0);
}

TEST_F(Servers, WrongPasswordsFillNothingAndTheThirtyThirdIdIsRefused) {
    settings.set_racmaxclients(32);
    Start();
    // From 40 addresses: wrong passwords from one address are answered later and later, and
    // this clock does not move.
    for (int i = 0; i < 40; ++i) {
        const std::string from = "127.0.1." + std::to_string(i + 1);
        EXPECT_EQ(Ask(kCmdPing, "bogus" + std::to_string(i), "wrong", from.c_str()),
                  RemoteStatusBadPassword);
    }
    // A wrong password leaves no entry, so the 40 made-up ids take none of the 32 places.
    EXPECT_EQ(binary->Clients().Size(), 0u);
    // id0 to id31 fill the table, which makes id32 the thirty-third. 801 is the value of
    // RemoteStatusOk.
    for (int i = 0; i < 32; ++i) EXPECT_EQ(Ask(kCmdPing, "id" + std::to_string(i), "Secret"), 801);
    EXPECT_EQ(Ask(kCmdPing, "id32", "Secret"), RemoteStatusTooManyClients);
    EXPECT_EQ(Ask(kCmdPing, "ID5", "Secret"), 801);  // known ids are still served, any case
}

TEST_F(Servers, KnownIdFromAnotherAddressIsRefusedUntilThePurgeDropsIt) {
    Start();
    EXPECT_EQ(Ask(kCmdPing, "mobile", "Secret", "127.0.0.1"), 801);
    // The right password does not help: the id stays tied to the address that first used it.
    EXPECT_EQ(Ask(kCmdPing, "mobile", "Secret", "127.0.0.2"), RemoteStatusAddressMismatch);
    Tick(std::chrono::seconds(10));  // 10 s unused: kept
    EXPECT_EQ(Ask(kCmdPing, "mobile", "Secret", "127.0.0.2"), RemoteStatusAddressMismatch);
    // The refused try at 10 s must not count as use. If it did, the record would be only 11 s idle
    // here and would stay.
    Tick(std::chrono::seconds(11));  // 21 s unused: dropped at this tick
    EXPECT_EQ(binary->Clients().Size(), 0u);
    EXPECT_EQ(Ask(kCmdPing, "mobile", "Secret", "127.0.0.2"), 801);
}

TEST_F(Servers, OneIdleClientGoesPerPurgeTick) {
    Start();
    EXPECT_EQ(Ask(kCmdPing, "a", "Secret"), 801);
    EXPECT_EQ(Ask(kCmdPing, "b", "Secret"), 801);
    // Both are past the idle limit after 30 s, yet one tick drops only one of them; the other has
    // to wait for the next tick.
    Tick(std::chrono::seconds(30));
    EXPECT_EQ(binary->Clients().Size(), 1u);
    Tick(std::chrono::seconds(10));
    EXPECT_EQ(binary->Clients().Size(), 0u);
}

TEST_F(Servers, ARecordPurgedWhileItsRequestRunsStaysAliveForIt) {
    bool purged_meanwhile = false;
    // The request is still inside this hook when its record leaves the table, so it can finish
    // only if something besides the table keeps the record alive.
    hooks.SwitchAlarms = [&](bool) {
        // On the main thread, in the middle of the request: the purge drops its record.
        clock.Advance(std::chrono::seconds(25));
        // 25 s is past the client's idle limit but well within the 120 s life of the connection,
        // which still has to carry the reply.
        net.Kick();
        purged_meanwhile = vdl::platform::MainThread::WaitServing(
            [&] { return binary->Clients().Size() == 0; }, std::chrono::seconds(20));
    };
    Start();
    // Puts the id in the table, so that there is a record to purge.
    EXPECT_EQ(Ask(kCmdPing, "slow", "Secret"), 801);
    Client c(binary->Port());
    c.Send(BinaryRequest(kCmdEnableAlarms, "slow", "Secret"));
    // Reading the reply on this thread would block it, and the hook, which runs on the main
    // thread, would never be reached.
    const auto status = OffMain([&] {
        tremotereplyrec reply;
        std::string payload;
        return c.ReadReply(reply, payload) ? reply.status() : 0;
    });
    EXPECT_TRUE(purged_meanwhile);
    EXPECT_EQ(status, 801);
}

TEST_F(Servers, AConnectionLivesAtMostTwoMinutesHoweverBusy) {
    Start();
    Client c(binary->Port());
    tremotereplyrec reply;
    std::string payload;
    c.Send(BinaryRequest(kCmdPing, "busy", "Secret"));
    ASSERT_TRUE(c.ReadReply(reply, payload));
    // Still within the 120 s life, so the second request is answered.
    clock.Advance(std::chrono::seconds(119));
    net.Kick();
    c.Send(BinaryRequest(kCmdPing, "busy", "Secret"));
    ASSERT_TRUE(c.ReadReply(reply, payload));
    // Now 121 s after the start: the request at 119 s did not begin a new life.
    clock.Advance(std::chrono::seconds(2));
    net.Kick();
    EXPECT_TRUE(c.SeesClose());
}

TEST_F(Servers, MalformedBinaryStreamsCloseWithoutAReply) {
    Start();
    // 699 and 746 lie just outside the codes 700 to 745. The two bytes of OK are enough for a
    // close; the server does not wait for the rest of a 152-byte record.
    for (const std::string& bytes :
         {std::string("OK"), BinaryRequest(699, "x", "Secret"), BinaryRequest(746, "x", "Secret")}) {
        Client c(binary->Port());
        c.Send(bytes);
        EXPECT_TRUE(c.SeesClose());
    }
    // 153 bytes: the record is answered, the extra byte waits for the rest of its record.
    Client c(binary->Port());
    const std::string next = BinaryRequest(kCmdCheckAuth, "x", "Secret");
    c.Send(BinaryRequest(kCmdPing, "x", "Secret") + next.substr(0, 1));
    tremotereplyrec reply;
    std::string payload;
    ASSERT_TRUE(c.ReadReply(reply, payload));
    EXPECT_EQ(reply.status(), 801);
    c.Send(next.substr(1));
    ASSERT_TRUE(c.ReadReply(reply, payload));
    // The echoed command shows that the early byte and the 151 sent later were joined into one
    // record.
    EXPECT_EQ(reply.Request().command(), kCmdCheckAuth);
}

TEST_F(Servers, RequestsSplitAtEveryByteAndGluedAreAnsweredInOrder) {
    Start();
    Client c(binary->Port());
    std::string stream;
    for (int tag = 1; tag <= 3; ++tag) {
        std::string r = BinaryRequest(kCmdPing, "order", "Secret");
        r[60] = static_cast<char>(tag);
        stream += r;
    }
    // The three records make 456 bytes, sent as twelve pieces of 37 and one of 12. Neither 152 nor
    // 304 is a multiple of 37, so some pieces hold the end of one record and the start of the
    // next.
    for (std::size_t i = 0; i < stream.size(); i += 37) c.Send(stream.substr(i, 37));
    for (int tag = 1; tag <= 3; ++tag) {
        tremotereplyrec reply;
        std::string payload;
        ASSERT_TRUE(c.ReadReply(reply, payload));
        EXPECT_EQ(reply.Request().tag(), tag);
    }
}

TEST_F(Servers, TwoThousandConnectionsInTurnAreAllServed) {
    Start();
    int served = 0;
    // Far more than the 256 places for connections, so closed ones must give theirs back. The id
    // is the same throughout and needs one client entry.
    for (int i = 0; i < 2000; ++i) served += Ask(kCmdPing, "turn", "Secret") == 801;
    EXPECT_EQ(served, 2000);
}

TEST_F(Servers, ThreeHundredAtOnceKeepTheNewestTwoHundredFiftySix) {
    Start();
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < 300; ++i) clients.push_back(std::make_unique<Client>(binary->Port()));
    ASSERT_TRUE(vdl::platform::MainThread::WaitServing(
        [&] { return binary->OpenConnections() == kMaxConnections; }, std::chrono::seconds(20)));
    // Each one past the table closed the one that had waited longest.
    int closed = 0;
    // 300 - 256 = 44, and the earliest connections are the ones closed.
    for (int i = 0; i < 44; ++i) closed += clients[static_cast<std::size_t>(i)]->SeesClose();
    EXPECT_EQ(closed, 44);
    clients.back()->Send(BinaryRequest(kCmdPing, "last", "Secret"));
    tremotereplyrec reply;
    std::string payload;
    ASSERT_TRUE(clients.back()->ReadReply(reply, payload));
    EXPECT_EQ(reply.status(), 801);
}

// ---- HTTP form ---------------------------------------------------------------------------

std::string HttpAsk(const Client& c, const std::string& text) {
    c.Send(text);
    std::string head;
    // Read byte by byte so that nothing after the blank line is taken; the body is then read by
    // its stated length.
    while (head.find("\r\n\r\n") == std::string::npos) {
        const std::string b = c.Read(1);
        // The connection ended before the header was whole; the caller gets what came.
        if (b.empty()) return head;
        head += b;
    }
    const auto at = head.find("Content-Length: ");
    // 16 is the length of the text searched for, and stoul stops at the line end after the digits.
    const std::size_t len = std::stoul(head.substr(at + 16));
    return head + c.Read(len);
}

TEST_F(Servers, HttpKeepsOneOneOpenAndClosesOneZero) {
    Start();
    const std::string head =
        "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 240\r\n\r\n";
    {
        Client c(http->Port());
        const auto a = HttpAsk(c, "GET /kmi_ping?authpass=Secret& HTTP/1.1\r\nHost: x\r\n\r\n");
        EXPECT_EQ(a.substr(0, head.size()), head);
        EXPECT_EQ(a.size(), head.size() + 240);
        // The second request on the same connection, answered in full although it has no Host
        // line.
        const auto b = HttpAsk(c, "GET /kmi_ping?authpass=Secret& HTTP/1.1\r\n\r\n");
        EXPECT_EQ(b.size(), head.size() + 240);
    }
    // Both forms end the connection after the reply, yet the header is the same as for one that
    // stays open: the close is not announced.
    for (const char* text : {"GET /kmi_ping?authpass=Secret& HTTP/1.0\r\n\r\n",
                             "GET /kmi_ping?authpass=Secret& HTTP/1.1\r\nConnection: close\r\n\r\n"}) {
        Client c(http->Port());
        const auto a = HttpAsk(c, text);
        EXPECT_EQ(a.substr(0, head.size()), head);
        EXPECT_TRUE(c.SeesClose());
    }
}

TEST_F(Servers, HttpTextsThatAreNoRequestCloseAtOnce) {
    Start();
    // The first has no command word. The second parses, but with command 0, and is closed all the
    // same. The third never ends its line and is closed for its length, at over 9 KiB.
    for (const std::string& text : {std::string("GET /index.html HTTP/1.1\r\n\r\n"),
                                    std::string("GET /kmi_fly?a=1& HTTP/1.1\r\n\r\n"),
                                    "GET /kmi_ping?" + std::string(9 * 1024, 'x')}) {
        Client c(http->Port());
        c.Send(text);
        EXPECT_TRUE(c.SeesClose()) << text.substr(0, 30);
    }
}

TEST_F(Servers, HttpPasswordWithCapitalsIsAccepted) {
    Start();
    Client c(http->Port());
    const auto a = HttpAsk(c, "GET /kmi_checkauth?authpass=Secret& HTTP/1.1\r\n\r\n");
    // Without 240 bytes the subtraction below would wrap around and the copy would read outside
    // the text.
    ASSERT_GE(a.size(), 240u);
    tremotereplyrec reply;
    std::memcpy(reply.bytes.data(), a.data() + a.size() - 240, 240);
    EXPECT_EQ(reply.status(), 801);
    // The echo comes from the record, where the parser lower-cases the password; the 801 shows
    // that the capitals did not get it refused.
    EXPECT_EQ(reply.Request().authpass(), "secret");
}

TEST_F(Servers, ListenFailureGivesTheMessage) {
    Start();
    const ServerServices s{&clock, &net, &workers, &hooks, &board, "127.0.0.1"};
    tracserver second(s, settings);
    const std::string port = std::to_string(binary->Port());
    // The text is compared exactly, including the double space before the port.
    EXPECT_EQ(second.Create(binary->Port()),
              "Error listening on port  " + port + "  Error is :  Address already in use");
}


// ---- curl, a real HTTP client ---------------------------------------------------------------

namespace curl {

// Runs curl with args (stderr with the connection notes kept); its whole output.
std::string Run(const std::string& args) {
    // curl writes its -v notes to stderr; they are merged into the output because the tests look
    // for headers and connection notes there.
    const std::string cmd = "curl -sS -v " + args + " 2>&1";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

}  // namespace curl

TEST_F(Servers, CurlSeesTheExactHeaderAndKeepAliveRules) {
    Start();
    // The single quote opened here is closed at the end of each address and keeps the shell from
    // acting on the &.
    const std::string base = "'http://127.0.0.1:" + std::to_string(http->Port());
    const std::string url = base + "/kmi_checkauth?authpass=Secret&'";
    const auto one = test::OffMain([&] { return curl::Run("-o /dev/null " + url); });
    // curl puts < before each header line. The bare < at the end stands for the blank line, so one
    // more header field would make this fail.
    EXPECT_NE(one.find("< HTTP/1.1 200 OK\r\n< Content-Type: text/plain\r\n< Content-Length: 240\r\n<"),
              std::string::npos)
        << one;
    // HTTP/1.0 without keep-alive: the station closes after the reply.
    // The reply's header stays the same bytes; curl learns of the close when it would reuse
    // the connection for a second address and has to open a new one.
    const auto ten = test::OffMain([&] {
        return curl::Run("--http1.0 -o /dev/null -o /dev/null " + url + " " + url);
    });
    EXPECT_NE(ten.find("Content-Length: 240"), std::string::npos) << ten;
    // curl numbers its connections from 0, so #1 is the second one, opened because the first was
    // closed.
    EXPECT_NE(ten.find("Connected to 127.0.0.1 (127.0.0.1) port " + std::to_string(http->Port()) + " (#1)"),
              std::string::npos) << ten;
    // Two addresses in one call share the connection.
    const auto two = test::OffMain([&] {
        return curl::Run("-o /dev/null -o /dev/null " + url + " " + base + "/kmi_ping?authpass=Secret&'");
    });
    EXPECT_NE(two.find("Re-using existing connection"), std::string::npos) << two;
    // Five requests over four connections, all from one address and without a clientregid, share
    // one entry.
    EXPECT_EQ(http->Clients().Size(), 1u);
}
}  // namespace
}  // namespace vdl::remote
