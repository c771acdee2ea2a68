// The camera commands against a real camera manager: the camera table, the pan-tilt-zoom
// addresses a recording HTTP server receives, the extra function, two clients of one id stepping
// one recording at once.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QImage>

#include "testing/idlethread.h"
#include "engine/manager/twebcammanager.h"
#include "engine/manager/webcamsdef.h"
#include "engine/models/tcameradefinition.h"
#include "engine/settings/tmaincontext.h"
#include "platform/jpeg.h"
#include "platform/thread/mainthread.h"
#include "recordings/format/tmjpgwriter.h"
#include "remote/tests/remoteclient.h"
#include "remote/tracserver.h"
#include "testing/fakeclock.h"
#include "testing/golden.h"
#include "testing/pythonpeer.h"
#include "testing/sourcedir.h"
#include "testing/temphome.h"

namespace vdl::remote {
namespace {

namespace fs = std::filesystem;
using vdl::engine::tcameradefinition;
using vdl::engine::twebcamsettings;


// Drives the camera commands end to end: a real server and camera manager on the loopback address,
// a TCP client sending binary requests, and a Python HTTP recorder standing in for the cameras.
// Each test starts from the same three cameras written to a temporary home, sends commands, then
// checks the replies and, for camera movement, the request lines the recorder logged. Client code
// runs off the main thread, because the main thread has to serve the work the commands hand to it.
// The last test instead has two connections step through one recorded file together.
std::vector<std::string> Lines(const fs::path& p) {
    std::ifstream in(p);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

class RemoteCommands : public vdl::testing::TempHome {
  protected:
    // Builds from the bottom up: the recorder first, since its port goes into the camera
    // addresses, then the files the manager loads, then the network thread and workers whose
    // pointers the server is given.
    void SetUp() override {
        TempHome::SetUp();
        recorder_ = std::make_unique<vdl::testing::PythonPeer>(vdl::testing::SourceDir() + "/testing/httprecorder.py",
                                                               std::vector<std::string>{Log().string()});
        const std::string address = "127.0.0.1:" + std::to_string(recorder_->Port());
        fs::create_directories(Base());
        tcameradefinition model;
        model.SetTypeName("Kaanto PTZ");
        model.SetPtzLeft("left.cgi");
        model.SetPtzRight("right.cgi?ch=!");
        model.SetPtzHome("home1.cgi@home2.cgi");
        model.SetPtzZoomOut("zoomout.cgi");
        model.SetPresetTemplate("preset.cgi?n=*&code=%");
        model.SetPresetCount(4);
        // The definition is written as its raw record bytes, kSize long, into the folder that
        // LoadCameraDefinitions is later given.
        std::ofstream(Home() / "PTZ.CDF", std::ios::binary)
            .write(reinterpret_cast<const char*>(model.bytes.data()), tcameradefinition::kSize);

        // The model name differs in case from the definition's "Kaanto PTZ" on purpose, so the
        // tests only pass if the lookup ignores case. Turn, channel 2 and the text of preset 3
        // each show up later in an expected address.
        auto turned = twebcamsettings::DefaultSettings("Katto");
        turned.SetAddress(address);
        turned.SetModelName("KAANTO ptz");
        turned.SetTurn(true);
        turned.SetUseChannelTemplate(true);
        turned.SetChannel(2);
        turned.SetPreset(3, "P3");
        vdl::engine::textrafunctionrec extra;
        extra.SetEnabled(true);
        extra.SetUrl("extra.cgi?x=1");
        turned.SetExtraFunction(1, extra);
        auto plain = twebcamsettings::DefaultSettings("Piha");
        plain.SetAddress(address);
        plain.SetDescription("Etupiha");
        auto third = twebcamsettings::DefaultSettings("Katu");
        third.SetAddress(address);
        third.SetEnabled(false);
        // The order of appending fixes the numbers used in requests: Katto is camera 1, Piha 2 and
        // Katu 3.
        for (const auto& r : {turned, plain, third})
            ASSERT_TRUE(vdl::engine::WebcamsDef((Base() / "webcams.def").string()).Append(r).has_value());
        manager_ = std::make_unique<vdl::engine::twebcammanager>(
            context_, Base().string(), context_.Extra1, context_.Config,
            vdl::testing::IdleThreads(),
            clock_);
        manager_->LoadCameraDefinitions(Home());
        manager_->LoadCameras();
        // The server reaches the manager through this hook when a command runs, so the manager has
        // to outlive the server; TearDown keeps that order.
        hooks_.Manager = [this] { return manager_.get(); };
        net_ = std::make_unique<RemoteNetThread>(clock_);
        net_->Resume();
        workers_ = std::make_unique<RequestWorkers>(2);
        tracsettingsrec settings;
        settings.set_racmaxclients(32);
        server_ = std::make_unique<tracserver>(
            ServerServices{&clock_, net_.get(), workers_.get(), &hooks_, &board_, "127.0.0.1"},
            settings);
        // Port 0 lets the system pick a free port, which the clients then read from Port(). An
        // empty string means the server started; other text would be shown as the failure.
        ASSERT_EQ(server_->Create(0), "");
    }
    // Takes things down in reverse: the server goes before the workers, network thread and manager
    // it uses. The null checks matter because a failed ASSERT in SetUp returns early, and TearDown
    // still runs with some pointers unset.
    void TearDown() override {
        server_.reset();
        if (workers_) workers_->Stop();
        if (net_) net_->Stop();
        manager_.reset();
        recorder_.reset();
        TempHome::TearDown();
    }
    fs::path Base() const { return Home() / "kamerat"; }
    fs::path Log() const { return Home() / "requests.jsonl"; }

    // One binary request; its reply and payload.
    std::pair<tremotereplyrec, std::string> Ask(std::int32_t code, int camnum, int presetnum = 0) {
        // The wait for the reply happens on another thread; if it blocked the main thread, a
        // command handing work to that thread could not finish. The lambda returns a value, so it
        // uses EXPECT, as ASSERT needs a void function.
        return test::OffMain([&] {
            tremoterequestrec r;
            r.set_command(code);
            r.set_clientregid("ptz");
            r.set_camnum(camnum);
            r.set_presetnum(presetnum);
            test::Client c(server_->Port());
            c.Send(std::string(r.bytes.begin(), r.bytes.end()));
            std::pair<tremotereplyrec, std::string> out;
            EXPECT_TRUE(c.ReadReply(out.first, out.second));
            return out;
        });
    }

    // Declaration order matters here too: the clock, hooks and board are handed out by address,
    // and being declared before the server they are destroyed after it.
    vdl::engine::tmaincontext context_;
    vdl::testing::FakeClock clock_;
    RemoteHooks hooks_;
    FrameBoard board_;
    std::unique_ptr<vdl::testing::PythonPeer> recorder_;
    std::unique_ptr<vdl::engine::twebcammanager> manager_;
    std::unique_ptr<RemoteNetThread> net_;
    std::unique_ptr<RequestWorkers> workers_;
    std::unique_ptr<tracserver> server_;
};

TEST_F(RemoteCommands, CameraTableOfThreeCameras) {
    const auto [reply, payload] = Ask(kCmdGetWebcamsData, 0);
    EXPECT_EQ(reply.status(), RemoteStatusOk);
    EXPECT_EQ(reply.camnum(), 3);
    // Three entries of 203 bytes each, 3 * 203 = 609, which is why the checks below start at 0,
    // 203 and 406.
    ASSERT_EQ(reply.payload_length(), 609);
    ASSERT_EQ(payload.size(), 609u);
    using vdl::testing::Patch;
    using vdl::testing::TextPatch;
    const std::string address = "127.0.0.1:" + std::to_string(recorder_->Port());
    // The model's flags: presets (twice), pan-tilt, zoom, no focus, no automatic focus, four
    // presets, home. The model name matched without regard to case.
    const auto first = vdl::testing::ImageOf(
        203, {TextPatch(0, "Katto"), TextPatch(33, address), Patch{194, {1, 1, 1, 1, 0, 0, 1, 4, 1}}});
    // Without a model only the enabled flag at byte 194 is set; the disabled third camera has not
    // even that.
    const auto second = vdl::testing::ImageOf(
        203, {TextPatch(0, "Piha"), TextPatch(33, address), TextPatch(66, "Etupiha"), Patch{194, {1}}});
    const auto third = vdl::testing::ImageOf(203, {TextPatch(0, "Katu"), TextPatch(33, address)});
    const auto* p = reinterpret_cast<const std::uint8_t*>(payload.data());
    EXPECT_BYTES_EQ(std::span<const std::uint8_t>(p, 203), first);
    EXPECT_BYTES_EQ(std::span<const std::uint8_t>(p + 203, 203), second);
    EXPECT_BYTES_EQ(std::span<const std::uint8_t>(p + 406, 203), third);
}

TEST_F(RemoteCommands, PanTiltZoomSendsTheModelsAddresses) {
    // Turned camera: left goes right (with its channel), "a@b" sends both halves in order.
    EXPECT_EQ(Ask(kCmdPtzLeft, 1).first.status(), RemoteStatusOk);
    EXPECT_EQ(Ask(kCmdPtzLeft + 4, 1).first.status(), RemoteStatusOk);  // home
    // In the preset template "*" becomes the preset number and "%" the text stored for it, so
    // preset 3 gives n=3&code=P3.
    EXPECT_EQ(Ask(kCmdPtzGotoPreset, 1, 3).first.status(), RemoteStatusOk);
    EXPECT_EQ(Ask(kCmdDoExtraFunction, 1, 1).first.status(), RemoteStatusOk);
    // No model: nothing is sent, and the answer is still done. Out of range: the same.
    EXPECT_EQ(Ask(kCmdPtzLeft, 2).first.status(), RemoteStatusOk);
    EXPECT_EQ(Ask(kCmdPtzLeft, 9).first.status(), RemoteStatusOk);
    const auto lines = Lines(Log());
    // Eight bytes of intent per move are not enough to tell left from right, so the recorder's log
    // is the evidence: five requests in the order sent, with home counting twice.
    const std::vector<std::string> want = {"GET /right.cgi?ch=2 HTTP/1.1", "GET /home1.cgi HTTP/1.1",
                                           "GET /home2.cgi HTTP/1.1",
                                           "GET /preset.cgi?n=3&code=P3 HTTP/1.1",
                                           "GET /extra.cgi?x=1 HTTP/1.1"};
    // The exact count also proves that cameras 2 and 9 caused no request. It must be an ASSERT,
    // because the loop indexes lines by the positions in want.
    ASSERT_EQ(lines.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_NE(lines[i].find("\"line\": \"" + want[i] + "\""), std::string::npos) << lines[i];
}

TEST_F(RemoteCommands, MakerProtocolCamerasNeedTheirLibrary) {
    // Works on a copy of the settings and swaps it in whole, so only the connection type of camera
    // 1 changes.
    auto s = *manager_->CameraByIndex(1)->Settings();
    s.SetConnectionType(3);
    manager_->CameraByIndex(1)->ReplaceSettings(s);
    // With ZorPtzMove still empty there is nothing to carry out the move, so the answer is an
    // unknown command rather than done.
    EXPECT_EQ(Ask(kCmdPtzLeft, 1).first.status(), RemoteStatusUnknownCommand);
    std::vector<std::string> moves;
    // The hook is set between two requests, and moves is read only after Ask has returned with the
    // reply.
    hooks_.ZorPtzMove = [&](int camera, const std::string& text) {
        moves.push_back(std::to_string(camera) + ":" + text);
    };
    EXPECT_EQ(Ask(kCmdPtzLeft + 6, 1).first.status(), RemoteStatusOk);  // zoom out
    EXPECT_EQ(moves, std::vector<std::string>{"1:zoomout.cgi"});
    // Neither attempt may fall back to HTTP, though the camera still has the recorder's address.
    EXPECT_TRUE(Lines(Log()).empty());
}

TEST_F(RemoteCommands, TwoClientsOfOneIdStepOneRecordingInTurn) {
    // A recording of 120 frames one second apart in camera 2's folder.
    constexpr int kFrames = 120;
    // One second is 1/86400 of a day. A double near 46000 resolves less than a microsecond, so
    // rounding recovers the frame number: 46000 + 5/86400 gives 5.
    constexpr double kStart = 46000.0;  // a day number; frames land on whole seconds
    const std::string folder = manager_->CameraByIndex(2)->RecordFolder();
    fs::create_directories(folder);
    std::string file;
    {
        // The inner block destroys the writer before any client asks for the file; its name is
        // taken while the writer still exists.
        vdl::rec::tmjpgwriter writer(clock_, [&] { return folder; });
        QImage picture(32, 24, QImage::Format_RGB32);
        for (int i = 0; i < kFrames; ++i) {
            picture.fill(QColor(i * 10, 0, 0));
            writer.WriteJpeg(vdl::platform::EncodeJpeg(picture, 90));
            writer.WriteTimestamp(kStart + i / 86400.0);
            writer.WriteBoundary();
        }
        file = fs::path(writer.OpenFileName()).filename().string();
    }
    auto request = [&](std::int32_t code) {
        tremoterequestrec r;
        r.set_command(code);
        r.set_clientregid("pari");
        r.set_camnum(2);
        r.set_mjpfile(file);
        return std::string(r.bytes.begin(), r.bytes.end());
    };
    // Both clients come from one address under one id, so they share the player; each asks for
    // half of the next frames at the same time as the other. Taking turns on the player, they
    // see every frame after the first exactly once between them.
    const auto seen = test::OffMain([&] {
        // Maps a frame's second to how often it was delivered, so a repeat shows as a count above
        // 1 and a skipped frame as a missing key.
        std::map<long long, int> times;
        {
            // This first connection selects the file and takes frame 0, then closes. The two later
            // ones continue at frame 1 because the player belongs to the client, not to the
            // connection.
            test::Client c(server_->Port());
            tremotereplyrec reply;
            std::string payload;
            c.Send(request(kCmdSetFileName));
            EXPECT_TRUE(c.ReadReply(reply, payload));
            EXPECT_EQ(reply.status(), RemoteStatusOk);
            c.Send(request(kCmdGetFirstFrame));
            EXPECT_TRUE(c.ReadReply(reply, payload));
            EXPECT_EQ(reply.status(), RemoteStatusOk);
            ++times[std::llround((reply.frame_time() - kStart) * 86400)];
        }
        // One list per thread needs no lock; they are merged only after both threads are joined.
        std::vector<long long> got[2];
        std::vector<std::thread> clients;
        for (auto& mine : got)
            clients.emplace_back([&, out = &mine] {
                test::Client c(server_->Port());
                // 119 / 2 + 1 = 60 requests each, 120 in all for the 119 frames left. The spare
                // request finds no new frame, so a status other than OK is skipped, not failed.
                for (int i = 0; i < (kFrames - 1) / 2 + 1; ++i) {
                    c.Send(request(kCmdGetNextFrame));
                    tremotereplyrec reply;
                    std::string payload;
                    if (!c.ReadReply(reply, payload)) return;
                    if (reply.status() != RemoteStatusOk) continue;
                    EXPECT_EQ(payload.substr(0, 2), "\xff\xd8");
                    out->push_back(std::llround((reply.frame_time() - kStart) * 86400));
                }
            });
        for (auto& t : clients) t.join();
        for (const auto& mine : got)
            for (long long t : mine) ++times[t];
        return times;
    });
    // 120 different seconds, all from 0 to 119 and each counted once, leave no room for a lost or
    // doubled frame.
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(kFrames));
    for (const auto& [second, count] : seen) {
        EXPECT_GE(second, 0);
        EXPECT_LT(second, kFrames);
        EXPECT_EQ(count, 1) << "frame " << second;
    }
}

}  // namespace
}  // namespace vdl::remote
