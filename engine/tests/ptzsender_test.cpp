// The pan-tilt-zoom senders against a fake camera that records what it is sent.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <filesystem>
#include <fstream>

#include "engine/ptz/ptzsender.h"
#include "engine/tests/ptzkit.h"
#include "testing/pythonpeer.h"
#include "testing/temphome.h"

namespace vdl::engine {
namespace {

using namespace std::chrono_literals;
using ptztest::ListSource;
using ptztest::RecordingCamera;
using ptztest::RunFor;
using ptztest::RunUntil;

class PtzSenderTest : public ::testing::Test {
  protected:
    PtzSenderTest() {
        sender_.ShowMessage = [this](const std::string& t) { messages_.push_back(t); };
        context_.CurrentCamera = 1;
    }

    twebcamsettings& AddCamera(const std::string& address) {
        auto s = std::make_shared<twebcamsettings>();
        s->SetAddress(address);
        s->SetModelName("Ptz Model");
        PtzCamera c;
        c.settings = s;
        source_.cameras.push_back(c);
        return *s;
    }
    void SetCookie(const std::string& cookie) { source_.cameras.back().session_cookie = cookie; }
    bool Idle() { return RunUntil([&] { return !sender_.Busy(); }); }
    // Settles the posted message boxes.
    void Settle() { RunFor(20ms); }

    tmaincontext context_;
    ListSource source_;
    PtzSender sender_{context_, source_};
    std::vector<std::string> messages_;
};

std::string BasicOf(const std::string& user, const std::string& password) {
    return "Basic " + QByteArray::fromStdString(user + ":" + password).toBase64().toStdString();
}

// Each key form reaches the camera as it should: a relative key under the camera's address
// with its login and the session cookie, an absolute one as it is with the cookie but without
// the camera's login, the POST form as a POST of its body with the login and no cookie.
TEST_F(PtzSenderTest, KeyFormsReachTheCamera) {
    RecordingCamera cam;
    auto& s = AddCamera(cam.Address());
    s.SetUseLogin(true);
    s.SetLoginUser("admin");
    s.SetLoginPassword("salainen");
    SetCookie("Cookie: id=42");
    struct Case {
        std::string key;
        std::string method, target, body;
        bool login, cookie;
    } cases[] = {
        {"axis-cgi/com/ptz.cgi?move=left", "GET", "/axis-cgi/com/ptz.cgi?move=left", "", true, true},
        {"http://" + cam.Address() + "/abs?x=1", "GET", "/abs?x=1", "", false, true},
        {"HTTP://" + cam.Address() + "/upper", "GET", "/upper", "", false, true},
        // The models write the POST form with spaces, which the expansion makes "%20".
        {"POST cgi/ptz move=left", "POST", "/cgi/ptz", "move=left", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const std::size_t before = cam.Seen().size();
        ASSERT_TRUE(sender_.SendPtzKey(c.key));
        ASSERT_TRUE(Idle());
        const auto seen = cam.Seen();
        ASSERT_EQ(seen.size(), before + 1);
        const auto& r = seen.back().request;
        EXPECT_EQ(r.method, c.method);
        EXPECT_EQ(r.target, c.target);
        EXPECT_EQ(r.body, c.body);
        EXPECT_EQ(r.Header("Authorization").value_or(""),
                  c.login ? BasicOf("admin", "salainen") : "");
        EXPECT_EQ(r.Header("Cookie").value_or(""), c.cookie ? "id=42" : "");
    }
    Settle();
    EXPECT_TRUE(messages_.empty());
}

// "a@b": the move, then its stop at least 200 ms later, and the busy flag stays set between
// them, so a second command in the gap is ignored.
TEST_F(PtzSenderTest, JoinedKeySendsBothHalvesApartAndStaysBusy) {
    RecordingCamera cam;
    AddCamera(cam.Address());
    ASSERT_TRUE(sender_.SendPtzKey("move?dir=left@move?dir=stop"));
    ASSERT_TRUE(RunUntil([&] { return cam.Seen().size() == 1; }));
    EXPECT_TRUE(sender_.Busy());
    EXPECT_FALSE(sender_.SendPtzKey("other"));
    ASSERT_TRUE(Idle());
    const auto seen = cam.Seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].request.target, "/move?dir=left");
    EXPECT_EQ(seen[1].request.target, "/move?dir=stop");
    EXPECT_GE(seen[1].at - seen[0].at, 200ms);
}

// The login placeholders are filled in after the split: an "@" in the user name stays part of
// the one request. A failure shows the key as the model writes it, never the password.
TEST_F(PtzSenderTest, TokensFilledAfterSplitAndNeverShown) {
    RecordingCamera cam;
    auto& s = AddCamera(cam.Address());
    s.SetLoginUser("ope@koti");
    s.SetLoginPassword("Salasana9");
    ASSERT_TRUE(sender_.SendPtzKey("ptz?u=$$&p=^^&d=left"));
    ASSERT_TRUE(Idle());
    ASSERT_EQ(cam.Seen().size(), 1u);
    EXPECT_EQ(cam.Seen()[0].request.target, "/ptz?u=ope@koti&p=Salasana9&d=left");

    // The same key to a port where nothing listens.
    int dead_port = 0;
    { RecordingCamera gone; dead_port = gone.Port(); }
    s.SetAddress("127.0.0.1:" + std::to_string(dead_port));
    ASSERT_TRUE(sender_.SendPtzKey("ptz?u=$$&p=^^&d=left"));
    ASSERT_TRUE(Idle());
    Settle();
    ASSERT_EQ(messages_.size(), 1u);
    const std::string expected_start =
        std::string(kPtzKeyError) + "ptz?u=$$&p=^^&d=left" + std::string(kPtzKeyErrorEnd) + " ";
    EXPECT_EQ(messages_[0].substr(0, expected_start.size()), expected_start);
    EXPECT_EQ(messages_[0].find("Salasana9"), std::string::npos);
}

// Which failures are shown, per sender: a refused connection once, the camera's own error
// answer never.
TEST_F(PtzSenderTest, FailuresShownOncePerCommand) {
    int dead_port = 0;
    { RecordingCamera gone; dead_port = gone.Port(); }
    RecordingCamera error_cam(500);
    auto& s = AddCamera("");
    auto extra = textrafunctionrec();
    extra.SetEnabled(true);
    extra.SetUrl("light?on=1");
    s.SetExtraFunction(2, extra);
    struct Case {
        std::string name;
        std::function<bool()> send;
        std::string dead_message;  // with a refused port ("" = none expected)
    } cases[] = {
        {"ptz a@b", [&] { return sender_.SendPtzKey("a@b"); },
         std::string(kPtzKeyError) + "a" + std::string(kPtzKeyErrorEnd)},
        {"preset", [&] { return sender_.SendCommandKey("preset?n=*", 4); },
         std::string(kPtzKeyError) + "preset?n=4" + std::string(kPtzKeyErrorEnd)},
        {"extra", [&] { return sender_.SendExtraKey(2); },
         std::string(kExtraKeyError) + "2" + std::string(kPtzKeyErrorEnd)},
        {"post", [&] { return sender_.SendPtzKey("POST cgi move=up"); },
         std::string(kPtzKeyError) + "move=up" + std::string(kPtzKeyErrorEnd)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages_.clear();
        s.SetAddress("127.0.0.1:" + std::to_string(dead_port));
        ASSERT_TRUE(c.send());
        ASSERT_TRUE(Idle());
        Settle();
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_EQ(messages_[0].substr(0, c.dead_message.size()), c.dead_message);
        messages_.clear();
        s.SetAddress(error_cam.Address());
        ASSERT_TRUE(c.send());
        ASSERT_TRUE(Idle());
        Settle();
        EXPECT_TRUE(messages_.empty());
    }
}

// A camera that never answers: the senders return at once, the main loop keeps running while
// the request hangs, the abort timer ends it silently and the busy flag clears.
TEST_F(PtzSenderTest, HungCameraNeverHoldsTheMainLoop) {
    RecordingCamera hung(200, true);
    AddCamera(hung.Address());
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(20);
    ASSERT_TRUE(sender_.SendPtzKey("ptz?move=left"));
    ASSERT_TRUE(RunUntil([&] { return hung.Seen().size() == 1; }));
    const int at_request = ticks;
    ASSERT_TRUE(RunUntil([&] { return ticks >= at_request + 10; }));
    EXPECT_TRUE(sender_.Busy());  // still the same hanging request
    ASSERT_TRUE(Idle());
    Settle();
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(sender_.CompletedCount(), 1);
}

// Through the station's proxy: the whole address with the proxy's own log-on line; the camera's
// login goes along for a relative key only.
TEST_F(PtzSenderTest, ThroughTheProxy) {
    vdl::testing::TempDir dir;
    const auto log = dir.path() / "proxy.log";
    vdl::testing::PythonPeer proxy(ptztest::PeerScript("httprecorder.py"), {log.string()});
    source_.proxy = ProxySettings{true, "127.0.0.1", proxy.Port(), "välittäjä", "pw"};
    auto& s = AddCamera("camera.example.com:8080");
    s.SetUseLogin(true);
    s.SetLoginUser("admin");
    s.SetLoginPassword("x");
    ASSERT_TRUE(sender_.SendPtzKey("ptz?move=home"));
    ASSERT_TRUE(Idle());
    std::ifstream in(log);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    const auto req = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
    EXPECT_EQ(req["line"].toString().toStdString(),
              "GET http://camera.example.com:8080/ptz?move=home HTTP/1.1");
    const auto headers = req["headers"].toObject();
    EXPECT_EQ(headers["Proxy-Authorization"].toString().toStdString(), BasicOf("välittäjä", "pw"));
    EXPECT_EQ(headers["Authorization"].toString().toStdString(), BasicOf("admin", "x"));
}

// A preset template without channel template gets the preset number in both number places;
// with a channel template and a channel the first place is the channel.
TEST_F(PtzSenderTest, PresetTemplateNumbers) {
    RecordingCamera cam;
    auto& s = AddCamera(cam.Address());
    s.SetPreset(3, "P3");
    ASSERT_TRUE(sender_.SendCommandKey("goto?c=!&p=*&code=%", 3));
    ASSERT_TRUE(Idle());
    s.SetUseChannelTemplate(true);
    s.SetChannel(2);
    ASSERT_TRUE(sender_.SendCommandKey("goto?c=!&p=*&code=%", 3));
    ASSERT_TRUE(Idle());
    const auto seen = cam.Seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].request.target, "/goto?c=3&p=3&code=P3");
    EXPECT_EQ(seen[1].request.target, "/goto?c=2&p=3&code=P3");
}

// Connection type 3: the key goes to the maker library's move on the main thread, with the
// camera number, and nothing goes over HTTP; with no maker move wired nothing happens and
// nothing is said. The POST form still goes over HTTP.
TEST_F(PtzSenderTest, MakerCamerasTakeKeysThroughTheHook) {
    RecordingCamera cam;
    auto& s = AddCamera(cam.Address());
    s.SetConnectionType(3);
    std::vector<std::pair<int, std::string>> moves;
    sender_.MakerMove = [&](int n, const std::string& key) {
        EXPECT_TRUE(vdl::platform::MainThread::IsMainThread());
        moves.emplace_back(n, key);
        return true;
    };
    ASSERT_TRUE(sender_.SendPtzKey("left@stop"));
    ASSERT_TRUE(Idle());
    ASSERT_TRUE(sender_.SendCommandKey("preset=*", 2));
    ASSERT_TRUE(Idle());
    const std::vector<std::pair<int, std::string>> want{{1, "left"}, {1, "stop"}, {1, "preset=2"}};
    EXPECT_EQ(moves, want);
    EXPECT_TRUE(cam.Seen().empty());
    sender_.MakerMove = {};
    ASSERT_TRUE(sender_.SendPtzKey("left"));
    ASSERT_TRUE(Idle());
    ASSERT_TRUE(sender_.SendCommandKey("POST preset n=*", 5));
    ASSERT_TRUE(Idle());
    Settle();
    ASSERT_EQ(cam.Seen().size(), 1u);
    EXPECT_EQ(cam.Seen()[0].request.body, "n=5");
    EXPECT_TRUE(messages_.empty());
}

// Nothing is sent for an empty key (a direction the model lacks), a camera number that holds
// no camera, or an extra function that is not enabled; one opened in the browser goes to the
// address handler instead.
TEST_F(PtzSenderTest, NothingToSend) {
    RecordingCamera cam;
    auto& s = AddCamera(cam.Address());
    EXPECT_FALSE(sender_.SendPtzKey(""));
    EXPECT_FALSE(sender_.SendExtraKey(1));
    textrafunctionrec web;
    web.SetEnabled(true);
    web.SetOpenInBrowser(true);
    web.SetUrl("setup.html");
    s.SetExtraFunction(1, web);
    std::vector<std::string> opened;
    sender_.OpenUrl = [&](const std::string& u) { opened.push_back(u); };
    EXPECT_TRUE(sender_.SendExtraKey(1));
    EXPECT_EQ(opened, std::vector<std::string>{"http://" + cam.Address() + "/setup.html"});
    context_.CurrentCamera = 2;
    EXPECT_FALSE(sender_.SendPtzKey("left"));
    EXPECT_FALSE(sender_.Busy());
    RunFor(50ms);
    EXPECT_TRUE(cam.Seen().empty());
}

}  // namespace
}  // namespace vdl::engine
