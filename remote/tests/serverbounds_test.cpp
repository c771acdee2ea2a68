// What one hostile client can do to both servers and what it must not: pipelined picture
// requests it never reads, a table full of slow or idle connections, requests that never end.
// A camera with a real manager and a 640x480 frame; the servers on a fake clock.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <cerrno>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QImage>

#include "engine/camera/twebcam.h"
#include "engine/manager/twebcammanager.h"
#include "engine/manager/webcamsdef.h"
#include "engine/settings/tmaincontext.h"
#include "platform/jpeg.h"
#include "platform/thread/mainthread.h"
#include "remote/tests/heapinuse.h"
#include "remote/tests/remoteclient.h"
#include "remote/tracserver.h"
#include "testing/fakeclock.h"
#include "testing/idlethread.h"
#include "testing/temphome.h"

namespace vdl::remote {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::Client;

// A picture that does not compress to nothing.
std::vector<std::uint8_t> BusyJpeg(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgb((x * 7 + y * 3) % 256, (x * y) % 256, (x ^ y) % 256));
    return vdl::platform::EncodeJpeg(picture, 90);
}

class ServerBounds : public vdl::testing::TempHome {
  protected:
    void SetUp() override {
        TempHome::SetUp();
        const fs::path base = Home() / "kamerat";
        fs::create_directories(base);
        ASSERT_TRUE(vdl::engine::WebcamsDef((base / "webcams.def").string())
                        .Append(vdl::engine::twebcamsettings::DefaultSettings("Piha"))
                        .has_value());
        manager_ = std::make_unique<vdl::engine::twebcammanager>(
            context_, base.string(), context_.Extra1, context_.Config, vdl::testing::IdleThreads(),
            clock_);
        manager_->LoadCameras();
        frame_ = std::make_shared<const std::vector<std::uint8_t>>(BusyJpeg(640, 480));
        auto* cam = manager_->CameraByIndex(1);
        cam->SetLastFrame(frame_);
        cam->LastFrameTime = 46000.5;
        hooks_.Manager = [this] { return manager_.get(); };
        net_ = std::make_unique<RemoteNetThread>(clock_);
        net_->Resume();
        workers_ = std::make_unique<RequestWorkers>(4);
        tracsettingsrec settings;
        settings.set_allowrac(true);
        settings.set_racmaxclients(32);
        const ServerServices s{&clock_, net_.get(), workers_.get(), &hooks_, &board_, "127.0.0.1"};
        binary_ = std::make_unique<tracserver>(s, settings);
        ASSERT_EQ(binary_->Create(0), "");
        http_ = std::make_unique<trachttpserver>(s, settings);
        ASSERT_EQ(http_->Create(0), "");
    }
    void TearDown() override {
        binary_.reset();
        http_.reset();
        if (workers_) workers_->Stop();
        if (net_) net_->Stop();
        manager_.reset();
        TempHome::TearDown();
    }

    tracserver& Server(bool http) { return http ? *http_ : *binary_; }
    static std::string PictureRequest(bool http, const std::string& id) {
        return http ? "GET /kmi_getcurrentpic?camnum=1& HTTP/1.1\r\nHost: x\r\n\r\n"
                    : test::BinaryRequest(kCmdGetCurrentPic, id, "", 1);
    }
    // A request of the form's own kind that needs no camera.
    static std::string PingRequest(bool http, const std::string& id) {
        return http ? "GET /kmi_ping?authpass=& HTTP/1.1\r\n\r\n"
                    : test::BinaryRequest(kCmdPing, id);
    }
    // Reads one reply of either form: its status and payload (status 0 = none came).
    static std::pair<std::int32_t, std::string> ReadReply(const Client& c, bool http) {
        if (http) {
            std::string head;
            while (head.find("\r\n\r\n") == std::string::npos) {
                const std::string b = c.Read(1);
                if (b.empty()) return {0, {}};
                head += b;
            }
        }
        tremotereplyrec reply;
        std::string payload;
        if (!c.ReadReply(reply, payload)) return {0, {}};
        return {reply.status(), payload};
    }
    // One request on a new connection, answered in full: off the main thread, which serves
    // the hand-offs meanwhile.
    bool Served(bool http, const std::string& request, const std::string& payload = {}) {
        return test::OffMain([&] {
            Client c(Server(http).Port());
            c.Send(request);
            const auto [status, got] = ReadReply(c, http);
            return status == RemoteStatusOk && got == payload;
        });
    }
    std::string Frame() const { return std::string(frame_->begin(), frame_->end()); }

    vdl::engine::tmaincontext context_;
    vdl::testing::FakeClock clock_;
    RemoteHooks hooks_;
    FrameBoard board_;
    std::shared_ptr<const std::vector<std::uint8_t>> frame_;
    std::unique_ptr<vdl::engine::twebcammanager> manager_;
    std::unique_ptr<RemoteNetThread> net_;
    std::unique_ptr<RequestWorkers> workers_;
    std::unique_ptr<tracserver> binary_;
    std::unique_ptr<trachttpserver> http_;
};

// A client that asks for 2,000 pictures at once and reads none: the station runs only as many
// as the socket buffers on the way take, holds one reply at most, and serves others meanwhile.
TEST_F(ServerBounds, PipelinedPicturesNeverReadHoldOneReplyAndOthersAreServed) {
    for (const bool http : {false, true}) {
        SCOPED_TRACE(http ? "http" : "binary");
        tracserver& server = Server(http);
        ASSERT_TRUE(Served(http, PictureRequest(http, "viewer"), Frame()));
        const int run_before = server.RequestsRun();
        std::string pipeline;
        for (int i = 0; i < 2000; ++i) pipeline += PictureRequest(http, "pipe");
        const std::size_t heap_before = test::HeapInUse();

        Client greedy(server.Port());
        // The sender blocks once the station stops reading; closing the socket ends it.
        std::thread sender([&] { greedy.Send(pipeline); });
        // Until the station has run what it will of the pipeline.
        int last = -1;
        for (int i = 0; i < 200 && server.RequestsRun() != last; ++i) {
            last = server.RequestsRun();
            vdl::platform::MainThread::WaitServing([] { return false; }, 100ms);
        }
        int served = 0;
        for (int i = 0; i < 20; ++i) served += Served(http, PictureRequest(http, "viewer"), Frame());
        EXPECT_EQ(served, 20);
        const std::size_t heap_after = test::HeapInUse();
        EXPECT_LT(heap_after, heap_before + 16 * 1024 * 1024)
            << (heap_after - heap_before) / 1024 << " KiB more";
        // A few replies fit the buffers between the two; the rest were never started.
        EXPECT_LT(server.RequestsRun() - run_before - 20, 200);
        ::shutdown(greedy.fd(), SHUT_RDWR);
        sender.join();
    }
}

// 300 connections that send a request's first byte and then one byte now and then: the
// table keeps 256, and a viewer arriving meanwhile makes room for itself.
TEST_F(ServerBounds, SlowConnectionsDoNotLockAViewerOut) {
    for (const bool http : {false, true}) {
        SCOPED_TRACE(http ? "http" : "binary");
        tracserver& server = Server(http);
        const std::string request = PingRequest(http, "slow");
        std::vector<std::unique_ptr<Client>> slow;
        for (int i = 0; i < 300; ++i) {
            slow.push_back(std::make_unique<Client>(server.Port()));
            slow.back()->Send(request.substr(0, 1));
        }
        ASSERT_TRUE(vdl::platform::MainThread::WaitServing(
            [&] { return server.PartialRequests() == kMaxConnections; }, 20s));
        int served = 0;
        for (int round = 0; round < 10; ++round) {
            served += Served(http, PingRequest(http, "viewer"));
            for (auto& c : slow) c->Send(request.substr(1, 1));
        }
        EXPECT_GE(served, 9);
        // The longest waiting went first: the earliest of the slow ones are closed (with its
        // byte unread, the close may come as a reset).
        char c;
        EXPECT_LE(::recv(slow.front()->fd(), &c, 1, 0), 0);
        EXPECT_NE(errno, EAGAIN);
    }
}

// A request must be whole 10 s after its first byte; a connection that waits between whole
// requests is not hurried (only its 120 s life ends it).
TEST_F(ServerBounds, ARequestMustArriveWithinTenSecondsOfItsFirstByte) {
    for (const bool http : {false, true}) {
        SCOPED_TRACE(http ? "http" : "binary");
        tracserver& server = Server(http);
        const std::string request = PingRequest(http, "late");
        Client idle(server.Port());
        idle.Send(request);
        ASSERT_EQ(test::OffMain([&] { return ReadReply(idle, http).first; }), RemoteStatusOk);
        Client in_time(server.Port());
        Client too_late(server.Port());
        in_time.Send(request.substr(0, 3));
        too_late.Send(request.substr(0, 3));
        ASSERT_TRUE(vdl::platform::MainThread::WaitServing(
            [&] { return server.PartialRequests() == 2; }, 20s));
        clock_.Advance(9s);
        net_->Kick();
        in_time.Send(request.substr(3));
        EXPECT_EQ(test::OffMain([&] { return ReadReply(in_time, http).first; }), RemoteStatusOk);
        too_late.Send(request.substr(3, 1));  // more bytes do not restart its clock
        ASSERT_TRUE(vdl::platform::MainThread::WaitServing(
            [&] { return server.PartialRequests() == 1; }, 20s));
        clock_.Advance(1s);
        net_->Kick();
        EXPECT_TRUE(test::OffMain([&] { return too_late.SeesClose(); }));
        idle.Send(request);
        EXPECT_EQ(test::OffMain([&] { return ReadReply(idle, http).first; }), RemoteStatusOk);
    }
}

// A connection the station has closed waits for the client's close while it reads the client
// out, but not past the connection's life: a client that never closes does not keep its slot.
TEST_F(ServerBounds, AClosedConnectionTheClientNeverClosesIsDroppedAtItsLife) {
    Client goodbye(binary_->Port());
    goodbye.Send("OK");
    EXPECT_TRUE(test::OffMain([&] { return goodbye.SeesClose(); }));
    EXPECT_EQ(binary_->OpenConnections(), 1);  // still reading the client out
    clock_.Advance(kConnectionLife);
    net_->Kick();
    EXPECT_TRUE(vdl::platform::MainThread::WaitServing(
        [&] { return binary_->OpenConnections() == 0; }, 20s));
}

// The scaled picture is made once per frame and width and shared; a new frame makes a new one.
TEST(ScaledPictures, OncePerFrameAndWidth) {
    ScaledPictures cache;
    auto frame = std::make_shared<const std::vector<std::uint8_t>>(BusyJpeg(640, 480));
    const auto a = cache.For(1, 320, frame);
    ASSERT_NE(a, frame);
    const auto info = vdl::platform::ReadJpegInfo(*a);
    EXPECT_EQ(info.width, 320);
    EXPECT_EQ(info.height, 240);
    EXPECT_EQ(cache.For(1, 320, frame), a);  // the same bytes, not made again
    EXPECT_NE(cache.For(2, 320, frame), a);  // another camera's
    EXPECT_EQ(cache.For(1, 640, frame), frame);  // wide enough as it is
    EXPECT_EQ(cache.For(1, 0, frame), frame);
    auto next = std::make_shared<const std::vector<std::uint8_t>>(*frame);
    EXPECT_NE(cache.For(1, 320, next), a);
    const auto junk = std::make_shared<const std::vector<std::uint8_t>>(100, 7);
    EXPECT_EQ(cache.For(1, 320, junk), junk);  // not a JPEG: goes as it is
}

}  // namespace
}  // namespace vdl::remote
