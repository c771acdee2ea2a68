// The remote alarm actions end to end: the manager raises an alarm and real peers on
// 127.0.0.1 (aiosmtpd, pyftpdlib, a recording HTTP server, a recording program) receive it.
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "alarms/actions/alarmftpupload.h"
#include "alarms/actions/alarmtokens.h"
#include "alarms/actions/detachedprocess.h"
#include "alarms/manager/tests/alarmtestkit.h"
#include "platform/posixfd.h"
#include "testing/pythonpeer.h"
#include "testing/sourcedir.h"

namespace {

using namespace std::chrono_literals;
using vdl::alarms::ActionTimeouts;
using vdl::alarms::ProcessStart;
using vdl::alarms::StartDetachedProcess;
using vdl::alarms::talarmsettingsrec;
using vdl::alarms::testkit::AlarmKit;
using vdl::alarms::testkit::ReadLines;
using vdl::alarms::testkit::SmallJpeg;
using vdl::alarms::testkit::WaitUntil;
using vdl::alarms::testkit::WriteFile;
using vdl::engine::twebcam;
using vdl::testing::PythonPeer;
using vdl::testing::SilentServer;
namespace fs = std::filesystem;

// Time-outs short enough that the hung-server tests end quickly.
constexpr ActionTimeouts kShort{std::chrono::milliseconds(1500), std::chrono::milliseconds(4000)};

std::string Script(const std::string& name) {
    return vdl::testing::SourceDir() + "/testing/" + name;
}

QJsonObject ReadJson(const fs::path& p) {
    const auto bytes = vdl::platform::ReadWholeFile(p);
    if (!bytes) return {};
    return QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(bytes->data()),
                                              static_cast<qsizetype>(bytes->size())))
        .object();
}

std::vector<QJsonObject> Mails(const fs::path& dir) {
    std::vector<QJsonObject> out;
    for (int n = 1; fs::exists(dir / ("mail-" + std::to_string(n) + ".json")); ++n)
        out.push_back(ReadJson(dir / ("mail-" + std::to_string(n) + ".json")));
    return out;
}

std::string Str(const QJsonValue& v) {
    return v.toString().toStdString();
}

bool Contains(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const auto& l) { return l.find(part) != std::string::npos; });
}

class AlarmActionsTest : public AlarmKit {
  protected:
    fs::path Dir(const std::string& name) {
        const fs::path d = Temp() / name;
        fs::create_directories(d);
        return d;
    }
    void UseMailServer(int port, const std::string& user = "", const std::string& password = "") {
        auto& x = host_.context.Extra1;
        x.SetSmtpServer("127.0.0.1:" + std::to_string(port));
        x.SetSmtpUser(user);
        x.SetSmtpPassword(password);
        x.SetMailFrom("vahti@example.com");
    }
    static talarmsettingsrec MailSettings(int count, int pause_ms, bool attach) {
        talarmsettingsrec s;
        s.SetSendMail(true);
        s.SetAttachPicture(attach);
        s.SetMailPictureCount(static_cast<std::uint16_t>(count));
        s.SetMailPauseMs(static_cast<std::uint16_t>(pause_ms));
        s.SetMailRecipients("a@example.com, b@example.com");
        s.SetMailSubject("Liikettä kamerassa <CAMNAME>");
        return s;
    }
    twebcam& CamWith(const std::string& name, const talarmsettingsrec& s,
                     const std::function<void(vdl::engine::twebcamsettings&)>& more = {}) {
        return AddCamera(name, [&](auto& rec) {
            SetAlarms(rec, s);
            if (more) more(rec);
        });
    }
    void UseFtp(int port, bool passive, const std::string& folder) {
        vdl::engine::FtpSettingsRecord ftp;
        ftp.SetServer("127.0.0.1:" + std::to_string(port));
        ftp.SetUser("vahti");
        ftp.SetPassword("salasana");
        ftp.SetPassive(passive);
        ftp.SetWriteLog(true);
        ftp.SetAlarmFolder(folder);
        vdl::engine::FtpSettingsImage image;
        image.bytes = ftp.bytes;
        Manager().SetFtpSettings(image);
    }
    bool Idle() { return Manager().WaitActionsIdle(60s); }
    void CallThroughProxy(bool on_port_80);
};

bool CanBindLoopback(int port) {
    const vdl::platform::Fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const int one = 1;
    ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return fd.ok() && ::bind(fd.get(), reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
}

// ---- Mail ----------------------------------------------------------------------------------

// Three mails a second apart, each with the picture of its moment, after an AUTH LOGIN.
TEST_F(AlarmActionsTest, MotionMailSeriesReachesTheServer) {
    const fs::path out = Dir("smtp");
    PythonPeer smtp(Script("smtppeer.py"),
                    {out.string(), "--user", "vahti", "--password", "salasana"});
    UseMailServer(smtp.Port(), "vahti", "salasana");
    auto& cam = CamWith("Piha", MailSettings(3, 1000, true));
    const auto picture = SmallJpeg();
    WriteFile(fs::path(cam.CameraFolder()) / "lastpic.jpg", picture);

    const double raised =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    Manager().MotionAlarm(0);
    ASSERT_TRUE(WaitUntil([&] { return Mails(out).size() >= 3; }));
    ASSERT_TRUE(Idle());
    EXPECT_FALSE(cam.MailBusy);

    auto mails = Mails(out);
    ASSERT_EQ(mails.size(), 3u);
    std::vector<double> arrived;
    for (const auto& m : mails) {
        EXPECT_EQ(Str(m["subject"]), "Liikettä kamerassa Piha");
        EXPECT_EQ(Str(m["from"]), "vahti@example.com");
        EXPECT_EQ(m["rcpt"].toArray().size(), 2);
        EXPECT_EQ(Str(m["headers"].toObject()["X-Priority"]), "1");
        EXPECT_EQ(Str(m["headers"].toObject()["Reply-To"]), "vahti@example.com");
        EXPECT_TRUE(m["auth"].toBool());
        const auto parts = m["parts"].toArray();
        ASSERT_EQ(parts.size(), 1);
        EXPECT_EQ(Str(parts[0].toObject()["type"]), "image/jpeg");
        EXPECT_EQ(vdl::platform::ReadWholeFile(Str(parts[0].toObject()["file"])), picture);
        arrived.push_back(m["arrived"].toDouble());
    }
    // Mail k cannot start before k pauses have passed (both clocks are CLOCK_MONOTONIC).
    std::sort(arrived.begin(), arrived.end());
    for (std::size_t k = 0; k < arrived.size(); ++k)
        EXPECT_GE(arrived[k] - raised, 1.0 * static_cast<double>(k) - 0.01) << k;

    const auto auth = ReadLines(out / "auth.log");
    EXPECT_EQ(auth, (std::vector<std::string>(3, "LOGIN ok")));
    const auto log = AlarmLogLines();
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const auto& l) {
                                return l.rfind(
                                           "Kamera1 : Piha Sähköpostitiedote lähetetty "
                                           "osoitteeseen ",
                                           0) == 0;
                            }),
              3);
    // The temporary copies are gone.
    for (const auto& e : fs::directory_iterator(cam.RecordFolder()))
        EXPECT_NE(e.path().filename().string().rfind("malm", 0), 0u) << e.path();
}

// A camera with Turn mails its picture turned; its lost-connection mail carries the alarm
// picture as it is, under its own subject and log line. Without a user no log-on is tried;
// a count of 0 sends nothing.
TEST_F(AlarmActionsTest, TurnedPictureLostConnectionMailAndNoLogOn) {
    const fs::path out = Dir("smtp");
    PythonPeer smtp(Script("smtppeer.py"), {out.string()});
    UseMailServer(smtp.Port());
    auto s = MailSettings(1, 100, true);
    s.SetAlarmOnConnectionLost(true);
    auto& cam = CamWith("Piha", s, [](auto& rec) { rec.SetTurn(true); });
    WriteFile(fs::path(cam.CameraFolder()) / "lastpic.jpg", SmallJpeg(/*top_white=*/true));

    Manager().MotionAlarm(0);  // also makes lastalm.jpg from the unturned last picture
    ASSERT_TRUE(WaitUntil([&] { return Mails(out).size() >= 1; }));
    ASSERT_TRUE(Idle());
    Manager().ConnectionLostAlarm(0);
    ASSERT_TRUE(WaitUntil([&] { return Mails(out).size() >= 2; }));
    ASSERT_TRUE(Idle());

    const auto mails = Mails(out);
    auto top_is_white = [](const QJsonObject& m) {
        const auto bytes =
            vdl::platform::ReadWholeFile(Str(m["parts"].toArray()[0].toObject()["file"]));
        const QImage img = vdl::platform::DecodeJpeg(*bytes);
        return qGray(img.pixel(16, 4)) > 128;
    };
    EXPECT_FALSE(top_is_white(mails[0]));
    EXPECT_TRUE(top_is_white(mails[1]));
    EXPECT_EQ(Str(mails[1]["subject"]), "KAMERAAN EI YHTEYTTÄLiikettä kamerassa Piha");
    EXPECT_FALSE(mails[0]["auth"].toBool());
    EXPECT_FALSE(fs::exists(out / "auth.log"));
    EXPECT_TRUE(Contains(AlarmLogLines(), "Kamera1 : Piha Lähetä OFFLINE sähköposti-ilmoitus "));

    auto none = MailSettings(0, 100, false);
    CamWith("Tyhjä", none);
    Manager().TestAlarm(1);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Mails(out).size(), 2u);
}

// A server that dies in the middle of DATA: no log line, the busy flag clears, and the next
// alarm's mail goes out. Without the picture an attaching mail is not sent either.
TEST_F(AlarmActionsTest, MailServerKilledMidDataAndMissingPicture) {
    const fs::path dead_out = Dir("dead");
    PythonPeer dying(Script("smtppeer.py"), {dead_out.string(), "--die-in-data"});
    Manager(kShort);
    UseMailServer(dying.Port());
    auto& cam = CamWith("Piha", MailSettings(1, 100, false));
    Manager().MotionAlarm(0);
    ASSERT_TRUE(dying.WaitExit(60s));
    ASSERT_TRUE(Idle());
    EXPECT_FALSE(cam.MailBusy);
    EXPECT_TRUE(AlarmLogLines().empty());

    const fs::path out = Dir("smtp");
    PythonPeer smtp(Script("smtppeer.py"), {out.string()});
    UseMailServer(smtp.Port());
    Advance(1s);
    Manager().MotionAlarm(0);
    ASSERT_TRUE(WaitUntil([&] { return Mails(out).size() == 1; }));
    EXPECT_EQ(Str(Mails(out)[0]["body"]).rfind("Liikettä kamerassa Piha", 0), 0u);

    auto& nopic = CamWith("Ei kuvaa", MailSettings(1, 100, true));
    Manager().MotionAlarm(1);
    ASSERT_TRUE(Idle());
    EXPECT_FALSE(nopic.MailBusy);
    EXPECT_EQ(Mails(out).size(), 1u);
}

// MailBusy is taken when the alarm is raised, before the mail thread runs: a second alarm
// 10 ms later starts no second series.
TEST_F(AlarmActionsTest, SecondAlarmDuringASeriesSendsNoMoreMail) {
    const fs::path out = Dir("smtp");
    PythonPeer smtp(Script("smtppeer.py"), {out.string()});
    UseMailServer(smtp.Port());
    auto& cam = CamWith("Piha", MailSettings(2, 200, false));
    Manager().MotionAlarm(0);
    EXPECT_TRUE(cam.MailBusy);
    std::this_thread::sleep_for(10ms);
    Manager().MotionAlarm(0);
    ASSERT_TRUE(WaitUntil([&] { return Mails(out).size() >= 2; }));
    ASSERT_TRUE(Idle());
    EXPECT_FALSE(cam.MailBusy);
    EXPECT_EQ(Mails(out).size(), 2u);
}

// A server that accepts and never says a word: the mail gives up within its time-out.
TEST_F(AlarmActionsTest, HungMailServerReleasesMailBusy) {
    SilentServer silent;
    Manager(kShort);
    UseMailServer(silent.Port());
    auto& cam = CamWith("Piha", MailSettings(1, 100, false));
    Manager().MotionAlarm(0);
    ASSERT_TRUE(WaitUntil([&] { return cam.MailBusy.load(); }));
    ASSERT_TRUE(WaitUntil([&] { return !cam.MailBusy.load(); }));
    ASSERT_TRUE(Idle());
    EXPECT_TRUE(AlarmLogLines().empty());
}

// ---- HTTP ----------------------------------------------------------------------------------

// Camera 3 calls its address with its number and name; mail and HTTP both start for one alarm.
TEST_F(AlarmActionsTest, HttpCallCarriesNumberAndNameAlongsideTheMail) {
    const fs::path log = Temp() / "http.log";
    PythonPeer http(Script("httprecorder.py"), {log.string()});
    const fs::path out = Dir("smtp");
    PythonPeer smtp(Script("smtppeer.py"), {out.string()});
    UseMailServer(smtp.Port());
    auto s = MailSettings(1, 100, false);
    s.SetCallHttp(true);
    s.SetHttpRequest("127.0.0.1:" + std::to_string(http.Port()) +
                     "/alarm?cam=%CAMNUM%&name=%CAMNAME%");
    CamWith("A", {});
    CamWith("B", {});
    CamWith("Piha 2", s);
    Manager().MotionAlarm(2);
    ASSERT_TRUE(WaitUntil([&] { return ReadLines(log).size() == 1 && Mails(out).size() == 1; }));
    ASSERT_TRUE(Idle());
    EXPECT_FALSE(Manager().HttpCallBusy());
    const auto req = QJsonDocument::fromJson(QByteArray::fromStdString(ReadLines(log)[0])).object();
    EXPECT_EQ(Str(req["line"]), "GET /alarm?cam=3&name=Piha%202 HTTP/1.1");
    EXPECT_FALSE(req["headers"].toObject().contains("Proxy-Authorization"));
}

// Through the proxy: the whole address goes to it with the proxy's own log-on line, the
// Basic value of the UTF-8 bytes of "user:password", as a camera behind the proxy sends it.
// On port 80 the proxy is configured with port 0.
void AlarmActionsTest::CallThroughProxy(bool on_port_80) {
    const fs::path log = Temp() / "proxy.log";
    std::vector<std::string> args{log.string()};
    if (on_port_80) args.emplace_back("80");
    PythonPeer proxy(Script("httprecorder.py"), args);
    host_.context.Config.SetUseProxy(true);
    host_.context.Config.SetProxyServer("127.0.0.1");
    host_.context.Config.SetProxyPort(on_port_80 ? 0 : proxy.Port());
    host_.context.Extra1.SetProxyUser("välittäjä");
    host_.context.Extra1.SetProxyPassword("salasana");
    talarmsettingsrec s;
    s.SetCallHttp(true);
    s.SetHttpRequest("alarm.example.com/x?c=%CAMNUM%");
    CamWith("Piha", s);
    Manager().MotionAlarm(0);
    ASSERT_TRUE(WaitUntil([&] { return ReadLines(log).size() == 1; }));
    ASSERT_TRUE(Idle());
    const auto req = QJsonDocument::fromJson(QByteArray::fromStdString(ReadLines(log)[0])).object();
    EXPECT_EQ(Str(req["line"]), "GET http://alarm.example.com/x?c=1 HTTP/1.1");
    const std::string auth = Str(req["headers"].toObject()["Proxy-Authorization"]);
    ASSERT_EQ(auth.substr(0, 6), "Basic ");
    EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(auth.substr(6))).toStdString(),
              "v\xC3\xA4litt\xC3\xA4j\xC3\xA4:salasana");
    EXPECT_FALSE(req["headers"].toObject().contains("Authorization"));
}

TEST_F(AlarmActionsTest, HttpCallThroughTheProxy) {
    CallThroughProxy(false);
}

// Proxy port 0 is the proxy's port 80.
TEST_F(AlarmActionsTest, HttpCallThroughTheProxyOnPortZeroGoesToPort80) {
    if (!CanBindLoopback(80))
        GTEST_SKIP() << "127.0.0.1:80 cannot be bound here (not root, or in use)";
    CallThroughProxy(true);
}

// A hung HTTP server cannot keep HttpCallBusy set: the next alarm's request goes out.
TEST_F(AlarmActionsTest, HungHttpServerReleasesHttpCallBusy) {
    SilentServer silent;
    Manager(kShort);
    talarmsettingsrec s;
    s.SetCallHttp(true);
    s.SetHttpRequest("127.0.0.1:" + std::to_string(silent.Port()) + "/x");
    CamWith("Piha", s);
    Manager().MotionAlarm(0);
    EXPECT_TRUE(Manager().HttpCallBusy());
    ASSERT_TRUE(WaitUntil([&] { return !Manager().HttpCallBusy().load(); }));

    const fs::path log = Temp() / "http.log";
    PythonPeer http(Script("httprecorder.py"), {log.string()});
    auto s2 = s;
    s2.SetHttpRequest("127.0.0.1:" + std::to_string(http.Port()) + "/next");
    CamWith("Portti", s2);
    Manager().MotionAlarm(1);
    ASSERT_TRUE(WaitUntil([&] { return ReadLines(log).size() == 1; }));
    ASSERT_TRUE(Idle());
}

// ---- Program -------------------------------------------------------------------------------

TEST_F(AlarmActionsTest, ProgramGetsNameAndNumberAsArguments) {
    const fs::path args = Temp() / "args.txt";
    const fs::path script = Temp() / "record-args.sh";
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '"
                          << args.string() << ".part'; done\nmv '" << args.string() << ".part' '"
                          << args.string() << "'\n";
    fs::permissions(script, fs::perms::owner_all);
    talarmsettingsrec s;
    s.SetRunProgram(true);
    s.SetProgramName(script.string());
    CamWith("A", {});
    CamWith("Piha 2; echo x", s);
    Manager().MotionAlarm(1);
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(args); }));
    EXPECT_EQ(ReadLines(args), (std::vector<std::string>{"-Piha 2; echo x", "-2"}));

    // A program that does not exist ends the action quietly; the start itself says why.
    const std::string missing = (Temp() / "missing-program").string();
    const ProcessStart start = StartDetachedProcess(missing, {});
    EXPECT_FALSE(start.started);
    EXPECT_EQ(start.error, ENOENT);
    s.SetProgramName(missing);
    CamWith("C", s);
    Manager().MotionAlarm(2);
    ASSERT_TRUE(Idle());
}

// A watched start returns at once and reports the program's end later through its pipe: the
// exit code, the signal that ended it, or why it could not be run.
TEST(WatchedProcess, ReportsHowTheProgramEnded) {
    using vdl::alarms::ProcessEnd;
    struct Case {
        std::vector<std::string> argv;
        ProcessEnd::Kind kind;
        int value;
    };
    const Case cases[] = {
        {{"/bin/sh", "-c", "sleep 1; exit 3"}, ProcessEnd::Kind::kExited, 3},
        {{"true"}, ProcessEnd::Kind::kExited, 0},
        {{"/bin/sh", "-c", "kill -TERM $$"}, ProcessEnd::Kind::kSignalled, SIGTERM},
        {{"/nonexistent/program"}, ProcessEnd::Kind::kNotRun, ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argv.back());
        const auto started = vdl::alarms::StartWatchedProcess(
            c.argv[0], std::vector<std::string>(c.argv.begin() + 1, c.argv.end()));
        ASSERT_GE(started.end_fd, 0) << started.error;
        vdl::platform::Fd fd(started.end_fd);
        pollfd p{started.end_fd, POLLIN, 0};
        // Nothing to read while the program runs: the start did not wait for it.
        if (c.argv.back() == "sleep 1; exit 3") {
            EXPECT_EQ(::poll(&p, 1, 0), 0);
        }
        ASSERT_EQ(::poll(&p, 1, 10000), 1);
        const auto end = vdl::alarms::ReadProcessEnd(started.end_fd);
        ASSERT_TRUE(end.has_value());
        EXPECT_EQ(end->kind, c.kind);
        EXPECT_EQ(end->value, c.value);
    }
}

// A captured start returns at once; its pipe gives the program's output and then its end. A
// program that cannot be run gives an end without output.
TEST(CapturedProcess, GivesTheOutputThenTheEnd) {
    struct Case {
        std::vector<std::string> argv;
        std::string output;
    };
    const Case cases[] = {
        {{"/bin/sh", "-c", "sleep 1; echo vastaus; echo toinen"}, "vastaus\ntoinen\n"},
        {{"true"}, ""},
        {{"/nonexistent/program"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argv.back());
        const auto started = vdl::alarms::StartCapturedProcess(
            c.argv[0], std::vector<std::string>(c.argv.begin() + 1, c.argv.end()));
        ASSERT_GE(started.out_fd, 0) << started.error;
        vdl::platform::Fd fd(started.out_fd);
        pollfd p{started.out_fd, POLLIN, 0};
        // Nothing to read while the program runs: the start did not wait for it.
        if (c.argv[0] == "/bin/sh") {
            EXPECT_EQ(::poll(&p, 1, 0), 0);
        }
        std::string output;
        for (;;) {
            ASSERT_EQ(::poll(&p, 1, 10000), 1);
            char buf[64];
            const ssize_t n = ::read(started.out_fd, buf, sizeof buf);
            if (n < 0 && errno == EAGAIN) continue;
            ASSERT_GE(n, 0);
            if (n == 0) break;
            output.append(buf, static_cast<std::size_t>(n));
        }
        EXPECT_EQ(output, c.output);
    }
}

// ---- FTP -----------------------------------------------------------------------------------

// With a fixed name the picture goes up as name.new, the old one is deleted and the new one
// renamed over it; the FTP log gets the conversation, without the password.
TEST_F(AlarmActionsTest, FtpUploadWithFixedNameInCommandOrder) {
    const fs::path root = Dir("ftproot");
    fs::create_directories(root / "alarms");
    const fs::path commands = Temp() / "ftp-commands.log";
    PythonPeer ftp(Script("ftppeer.py"), {root.string(), "vahti", "salasana", commands.string()});
    std::ofstream(FtpLogPath(), std::ios::binary) << "earlier line\r\n";
    UseFtp(ftp.Port(), /*passive=*/true, "alarms");
    auto& cam = CamWith("Piha", {}, [](auto& rec) {
        rec.SetFtpOnAlarm(true);
        rec.SetFixedAlarmFtpName(true);
        rec.SetAlarmFtpFileName("piha.jpg");
    });
    const auto first = SmallJpeg(true);
    WriteFile(fs::path(cam.CameraFolder()) / "lastpic.jpg", first);
    Manager().MotionAlarm(0);
    ASSERT_TRUE(Idle());
    EXPECT_FALSE(cam.AlarmUploadBusy);
    EXPECT_EQ(vdl::platform::ReadWholeFile(root / "alarms" / "piha.jpg"), first);

    // The second alarm replaces the picture: the fixed name is all that is left.
    const auto second = SmallJpeg(false);
    WriteFile(fs::path(cam.CameraFolder()) / "lastpic.jpg", second);
    Advance(1s);
    Manager().MotionAlarm(0);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(vdl::platform::ReadWholeFile(root / "alarms" / "piha.jpg"), second);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(root / "alarms"))
        left.push_back(e.path().filename().string());
    EXPECT_EQ(left, (std::vector<std::string>{"piha.jpg"}));

    // Log on, change folder, store, delete, rename: in this order, for each alarm.
    const auto sent = ReadLines(commands);
    const std::vector<std::string> order = {
        "USER vahti",        "PASS",         "CWD alarms", "STOR piha.jpg.new", "DELE piha.jpg",
        "RNFR piha.jpg.new", "RNTO piha.jpg"};
    std::size_t at = 0;
    for (const auto& line : sent)
        if (at < order.size() && line == order[at]) ++at;
    EXPECT_EQ(at, order.size()) << ::testing::PrintToString(sent);

    const auto log = ReadLines(FtpLogPath());
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0], "earlier line");
    EXPECT_TRUE(Contains(log, "AlarmFTP: ("));
    EXPECT_TRUE(Contains(log, ": STOR piha.jpg.new"));
    EXPECT_TRUE(Contains(log, "PASS ****"));
    EXPECT_FALSE(Contains(log, "salasana"));
    // The temporary copies are gone.
    for (const auto& e : fs::directory_iterator(cam.RecordFolder()))
        EXPECT_NE(e.path().filename().string().rfind("alm", 0), 0u) << e.path();
}

// A fixed name outside ASCII: the upload and the rename after it name the file in the same
// bytes (Windows-1252), so the picture ends under the fixed name, not left as name.new.
TEST_F(AlarmActionsTest, FtpFixedNameOutsideAsciiIsRenamedOverTheOldOne) {
    const fs::path root = Dir("ftproot");
    const fs::path commands = Temp() / "ftp-commands.log";
    PythonPeer ftp(Script("ftppeer.py"), {root.string(), "vahti", "salasana", commands.string()});
    UseFtp(ftp.Port(), /*passive=*/true, "");
    auto& cam = CamWith("Piha", {}, [](auto& rec) {
        rec.SetFtpOnAlarm(true);
        rec.SetFixedAlarmFtpName(true);
        rec.SetAlarmFtpFileName("kulma-ä.jpg");
    });
    const auto picture = SmallJpeg();
    WriteFile(fs::path(cam.CameraFolder()) / "lastpic.jpg", picture);
    Manager().MotionAlarm(0);
    ASSERT_TRUE(Idle());
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(root)) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, (std::vector<std::string>{"kulma-ä.jpg"}))
        << ::testing::PrintToString(ReadLines(commands));
    EXPECT_EQ(vdl::platform::ReadWholeFile(root / "kulma-ä.jpg"), picture);
}

// Without a fixed name each alarm adds "ALM" + name + month, day, hour, minute, second; in
// active mode the server is told where to connect.
TEST_F(AlarmActionsTest, FtpUploadStampNameInActiveMode) {
    const fs::path root = Dir("ftproot");
    const fs::path commands = Temp() / "ftp-commands.log";
    PythonPeer ftp(Script("ftppeer.py"), {root.string(), "vahti", "salasana", commands.string()});
    UseFtp(ftp.Port(), /*passive=*/false, "");
    auto& cam = CamWith("Piha", {}, [](auto& rec) { rec.SetFtpOnAlarm(true); });
    WriteFile(fs::path(cam.CameraFolder()) / "lastpic.jpg", SmallJpeg());
    const auto now = vdl::platform::ToLocal(clock_.Now());
    Manager().MotionAlarm(0);
    ASSERT_TRUE(Idle());
    const std::string name = "ALMPiha" + vdl::alarms::AlarmTimeText(now) + ".jpg";
    EXPECT_TRUE(fs::exists(root / name)) << name;
    const auto sent = ReadLines(commands);
    EXPECT_TRUE(Contains(sent, "PORT") || Contains(sent, "EPRT"));
    EXPECT_FALSE(Contains(sent, "PASV") || Contains(sent, "EPSV"));
}

// An FTP server that never answers: the upload gives up, its error goes into the FTP log,
// AlarmUploadBusy clears and the next alarm's upload runs. A missing alarm picture is an
// error of its own.
TEST_F(AlarmActionsTest, HungFtpServerAndMissingPicture) {
    SilentServer silent;
    Manager(kShort);
    UseFtp(silent.Port(), true, "");
    auto& cam = CamWith("Piha", {}, [](auto& rec) { rec.SetFtpOnAlarm(true); });
    WriteFile(fs::path(cam.CameraFolder()) / "lastpic.jpg", SmallJpeg());
    Manager().MotionAlarm(0);
    EXPECT_TRUE(cam.AlarmUploadBusy);
    ASSERT_TRUE(WaitUntil([&] { return !cam.AlarmUploadBusy.load(); }));
    ASSERT_TRUE(Idle());
    EXPECT_TRUE(Contains(ReadLines(FtpLogPath()), "AlarmFTPerr: ("));

    const fs::path root = Dir("ftproot");
    PythonPeer ftp(Script("ftppeer.py"),
                   {root.string(), "vahti", "salasana", (Temp() / "ftp-commands.log").string()});
    UseFtp(ftp.Port(), true, "");
    Advance(1s);
    Manager().MotionAlarm(0);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 1);

    fs::remove(FtpLogPath());
    auto& nopic = CamWith("Ei kuvaa", {}, [](auto& rec) { rec.SetFtpOnAlarm(true); });
    Manager().MotionAlarm(1);
    ASSERT_TRUE(Idle());
    EXPECT_FALSE(nopic.AlarmUploadBusy);
    EXPECT_TRUE(Contains(ReadLines(FtpLogPath()), "AlarmFTPerr: ("));
}

}  // namespace

namespace {

// Before the camera manager frees a camera it joins the camera's actions: a mail stuck on a
// hung server (with the full 30 s time-outs) is asked to end and does, without waiting them
// out, and no new action of the camera starts meanwhile.
TEST_F(AlarmActionsTest, JoiningACamerasActionsEndsAStuckMail) {
    SilentServer silent;
    UseMailServer(silent.Port());
    auto& cam = CamWith("Piha", MailSettings(5, 20000, false));
    Manager().MotionAlarm(0);
    ASSERT_TRUE(WaitUntil([&] { return cam.MailBusy.load(); }));
    const auto started = std::chrono::steady_clock::now();
    Manager().JoinCameraActions(&cam);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
    EXPECT_FALSE(cam.MailBusy);
    EXPECT_EQ(Manager().RunningActions(), 0u);
}

}  // namespace
