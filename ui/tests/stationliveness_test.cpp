// The liveness port in the station: when another program holds it, start-up goes on and the
// events log says why the port will not answer.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "alarms/failover/failoverlink.h"
#include "testing/localpeers.h"
#include "ui/stationfailover.h"
#include "ui/tests/alarmstationfixture.h"
#include "ui/tests/stationkit.h"

namespace {

using vdl::ui::Station;

class StationLivenessTest : public vdl::ui::testkit::AlarmStationTest {
  protected:
    void TearDown() override {
        if (fd_ >= 0) ::close(fd_);
        if (had_address_)
            setenv(kAddress, saved_address_.c_str(), 1);
        else
            unsetenv(kAddress);
        AlarmStationTest::TearDown();
    }
    // Listens on address:23175 as another program would; a port some other program already
    // holds there counts the same.
    bool HoldLivenessPort(const std::string& address) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(vdl::alarms::kLivenessPort);
        ::inet_pton(AF_INET, address.c_str(), &a.sin_addr);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return errno == EADDRINUSE;
        return ::listen(fd_, 4) == 0;
    }
    void UseListenAddress(const std::string& address) {
        if (const char* v = std::getenv(kAddress)) {
            had_address_ = true;
            saved_address_ = v;
        }
        setenv(kAddress, address.c_str(), 1);
    }

    static constexpr const char* kAddress = "VARDOLIN_LISTEN_ADDRESS";
    int fd_ = -1;
    bool had_address_ = false;
    std::string saved_address_;
};

TEST_F(StationLivenessTest, APortHeldElsewhereIsWrittenToTheEventsLog) {
    // An address of this test's own, so no other test's station meets it.
    const std::string address =
        "127.0." + std::to_string(40 + vdl::testing::FreeLocalPort() % 200) + ".99";
    ASSERT_TRUE(HoldLivenessPort(address)) << address;
    UseListenAddress(address);
    Station& s = Make();
    ASSERT_TRUE(s.InitSystem());  // start-up goes on without the port
    const std::string events = vdl::ui::testkit::Slurp(Home() / "events.txt");
    const auto at = events.find(std::string(vdl::ui::kLivenessListenFailed) + " (");
    ASSERT_NE(at, std::string::npos) << events;
    // The reason follows, and the line is the events log's own: time, date, " : ".
    EXPECT_NE(events.find("in use", at), std::string::npos) << events;
    EXPECT_EQ(events.rfind(" : ", at), at - 3) << events;
}

}  // namespace
