// Two tests that start their virtual X servers at the same moment each get a display of their
// own: when one test's server stops, the other's still answers.
#include <future>
#include <latch>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <QStandardPaths>

#include "ui/tests/virtualdisplay.h"

namespace {

using vdl::ui::testkit::VirtualDisplay;

// A test of its own on another thread: starts its server, then keeps it until told to end.
// (A server started by a thread is killed when that thread ends.)
class OtherTest {
  public:
    explicit OtherTest(std::latch& started)
        : thread_([this, &started] {
              display_ = std::make_unique<VirtualDisplay>();
              started.count_down();
              end_.get_future().wait();
              display_.reset();
          }) {}
    ~OtherTest() { End(); }
    void End() {
        if (!thread_.joinable()) return;
        end_.set_value();
        thread_.join();
    }
    const VirtualDisplay& Display() const { return *display_; }

  private:
    std::unique_ptr<VirtualDisplay> display_;
    std::promise<void> end_;
    std::thread thread_;
};

TEST(VirtualDisplayTest, ServersStartedAtOnceHaveDisplaysOfTheirOwn) {
    for (const char* program : {"Xvfb", "xprop"}) {
        if (QStandardPaths::findExecutable(program).isEmpty())
            GTEST_SKIP() << program << " is not installed";
    }
    std::latch started(2);
    OtherTest first(started);
    OtherTest second(started);
    started.wait();
    ASSERT_TRUE(first.Display().Up());
    ASSERT_TRUE(second.Display().Up());
    EXPECT_NE(first.Display().Name(), second.Display().Name());

    const std::string xprop = QStandardPaths::findExecutable("xprop").toStdString();
    const auto answers = [&](const VirtualDisplay& d) {
        return d.Run(xprop, {"-root", "_NET_SUPPORTED"}).find("_NET_SUPPORTED") !=
               std::string::npos;
    };
    EXPECT_TRUE(answers(second.Display()));
    first.End();
    EXPECT_TRUE(answers(second.Display()))
        << second.Display().Name() << " went with the other test's server";
}

}  // namespace
