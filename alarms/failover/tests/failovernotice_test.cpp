// The takeover's notice mail: its six lines, and its delivery to a real SMTP server (aiosmtpd)
// at the port the server setting names.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <filesystem>
#include <thread>

#include <QJsonDocument>
#include <QJsonObject>

#include "alarms/failover/failovernotice.h"
#include "platform/files.h"
#include "testing/fakeserver.h"
#include "testing/pythonpeer.h"
#include "testing/sourcedir.h"
#include "testing/temphome.h"

namespace {

using namespace vdl::alarms;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The first two arguments share line four, and the last two each end a line of their own. All six
// lines are compared at once, so a changed order or indent fails too.
TEST(FailoverNotice, SixLines) {
    const std::string rule(57, '=');
    const auto lines = FailoverNoticeLines("09:07", "5.3.2026", "beta.example", "alpha");
    const std::vector<std::string> expected{
        rule,
        "               VARDOLIN FAILOVER",
        rule,
        "  Vardolin performed a failover at 09:07 on 5.3.2026",
        "  Address of failing system : beta.example",
        "  Address of new ONLINE system : alpha"};
    EXPECT_EQ(lines, expected);
    // The failing system's line is cut to 157 characters.
    EXPECT_EQ(FailoverNoticeLines("t", "d", std::string(300, 'x'), "h")[4].size(), 157u);
}

// Three entries become two body lines: "one" stays, the empty entry disappears, and the line feed
// inside "two\nthree" turns into a space, so one entry cannot spread over two mail lines.
TEST(FailoverNotice, TextKeepsItsLinesAndSkipsEmptyOnes) {
    MailContent mail;
    mail.from = "vahti@example.com";
    mail.to = "admin@example.com";
    mail.subject = kFailoverSubject;
    const std::string text = NoticeMailText(mail, {"one", "", "two\nthree"});
    EXPECT_NE(text.find("X-Priority: 1\r\n"), std::string::npos);
    EXPECT_NE(text.find("Subject: Vardolin Failover Notification\r\n"), std::string::npos);
    // The tail starts with the empty line that ends the headers, so a match also shows that
    // nothing precedes "one" in the body.
    const std::string tail = "\r\n\r\none\r\ntwo three\r\n";
    // The sizes are unsigned: for a text shorter than the tail the subtraction below would wrap
    // round and substr would throw, so the test stops here first.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

class FailoverMailTest : public vdl::testing::TempHome {};

TEST_F(FailoverMailTest, NoticeReachesTheServerOfTheSettingsPort) {
    // The directory is made before the peer starts, because the peer gets its path as an argument
    // and the mail is read back from there.
    const fs::path out = Temp() / "mail";
    fs::create_directories(out);
    vdl::testing::PythonPeer smtp(vdl::testing::SourceDir() + "/testing/smtppeer.py",
                                  {out.string()});
    const auto lines = FailoverNoticeLines("09:07", "5.3.2026", "127.0.0.2", "alpha");
    {
        // The port is known only once the peer runs, so the server setting is put together here as
        // host:port.
        SmtpAccount account{"127.0.0.1:" + std::to_string(smtp.Port()), "", "",
                            "vahti@example.com"};
        tsendmailthread thread(account, "admin@example.com", kFailoverSubject, lines,
                               ActionTimeouts{5000ms, 20000ms});
    }  // joined here
    // Read only after the block above has destroyed the thread object; before that join the mail
    // could still be under way.
    const auto bytes = vdl::platform::ReadWholeFile(out / "mail-1.json");
    ASSERT_TRUE(bytes) << "no mail arrived";
    const QJsonObject mail =
        QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(bytes->data()),
                                           static_cast<qsizetype>(bytes->size())))
            .object();
    EXPECT_EQ(mail["subject"].toString().toStdString(), kFailoverSubject);
    EXPECT_EQ(mail["headers"].toObject()["X-Priority"].toString().toStdString(), "1");
    // Every line ends with CRLF, the last one included, so six lines give six line ends.
    std::string expected;
    for (const auto& l : lines) expected += l + "\r\n";
    EXPECT_EQ(mail["body"].toString().toStdString(), expected);

    // No server setting: nothing is sent.
    EXPECT_FALSE(SendMailNow({}, "admin@example.com", kFailoverSubject, lines, {},
                             std::chrono::system_clock::now(), {}));
}

// A server that takes the connection and never greets would hold the mail for the whole
// 3-minute time-out; the owner's abort ends the exchange and the join returns at once.
TEST(FailoverMailAbort, EndsTheExchangeWithAServerThatNeverGreets) {
    // Declared before the server, so it outlives the script that holds a reference to it. It is
    // atomic because the script waits while the test goes on.
    std::atomic<int> closed_by_client{0};
    // The script sends nothing and counts only a close by the client. Its five minutes exceed the
    // mail's three, so the server's side does not give up first.
    vdl::testing::FakeServer server([&](vdl::testing::FakeConnection& c) {
        if (c.WaitForPeerClose(std::chrono::minutes(5))) ++closed_by_client;
    });
    const ActionTimeouts timeouts;  // the station's own: 30 s to connect, 3 minutes in all
    const auto lines = FailoverNoticeLines("09:07", "5.3.2026", "127.0.0.2", "alpha");
    const auto thread = std::make_unique<tsendmailthread>(
        SmtpAccount{"127.0.0.1:" + std::to_string(server.Port()), "", "", "vahti@example.com"},
        "admin@example.com", kFailoverSubject, lines, timeouts);
    // Waits up to 30 s (300 times 100 ms) for the connection, so that the abort meets an exchange
    // already begun.
    for (int i = 0; i < 300 && server.ConnectionCount() == 0; ++i)
        std::this_thread::sleep_for(100ms);
    ASSERT_EQ(server.ConnectionCount(), 1u);
    EXPECT_FALSE(thread->Done()) << "the mail waits for the greeting";

    const auto before = std::chrono::steady_clock::now();
    thread->Abort();
    // The loop allows a third of the total time, one minute. Even with the 30 s wait above, that
    // stays below the three minutes, so an end seen here is not the time-out's.
    auto* mail = thread.get();
    // The join: ends with the abort, not with the time-out.
    while (!mail->Done() && std::chrono::steady_clock::now() - before < timeouts.total / 3)
        std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(mail->Done()) << "the abort did not end the exchange";
    EXPECT_FALSE(mail->Sent());
    // The script may notice the close a little after the mail is done; reading the counter without
    // this wait could still give 0.
    ASSERT_TRUE(server.WaitForFinishedScripts(1, 30s));
    EXPECT_EQ(closed_by_client.load(), 1) << "the client let go of the connection";
    EXPECT_EQ(server.ConnectionCount(), 1u) << "an aborted mail is not retried";
}

}  // namespace
