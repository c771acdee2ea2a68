// The station's reader against misbehaving reader programs (a fake that never greets, dies,
// glues keep-alives to its replies, splits them, breaks the framing or falls silent), and the
// port pool across failed opens.
#include "recordings/format/link/tcsmjpgfilereader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/error.h"
#include "reader/tests/readerfixtures.h"
#include "recordings/format/link/readerlink.h"
#include "testing/temphome.h"

namespace {

namespace fs = std::filesystem;
using namespace vdl::rec;
using namespace vdl::reader::testkit;

class FakeReaderTest : public vdl::testing::TempHome {
  protected:
    void SetUp() override {
        TempHome::SetUp();
        file_ = Temp() / "2012030509.fmpg";
        std::ofstream(file_) << "x";
    }
    void TearDown() override {
        unsetenv("FAKE_READER_MODE");
        TempHome::TearDown();
    }
    // The greeting time is generous: a loaded machine may take seconds to start Python.
    std::unique_ptr<tCSmjpgfilereader> Open(const char* mode, int reply_ms = 5000,
                                            PumpCallback pump = {}, int greeting_ms = 15000) {
        setenv("FAKE_READER_MODE", mode, 1);
        ReaderLinkOptions o;
        o.program = FakeReader();
        o.ports = &pool_;
        o.reply_timeout_ms = reply_ms;
        o.timings.greeting = std::chrono::milliseconds(greeting_ms);
        return std::make_unique<tCSmjpgfilereader>(file_, std::move(pump), RunInThreadCallback{},
                                                   o);
    }
    std::string OpenError(const char* mode, int greeting_ms = 15000) {
        try {
            Open(mode, 5000, {}, greeting_ms);
        } catch (const vdl::platform::VdlError& e) {
            return e.what();
        }
        return "";
    }
    // Every port of the pool is free again.
    // A fake reader that is still ending may hold its port for a moment (the pool passes over
    // ports in use), so a short wait is allowed; a slot the link failed to return never comes
    // back.
    bool PoolWhole() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (;;) {
            std::vector<std::int32_t> got;
            for (std::int32_t p; (p = pool_.Allocate()) != 0;) got.push_back(p);
            for (auto p : got) pool_.Release(p);
            if (got.size() == ReaderPortPool::kSlots) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    ReaderPortPool& pool_ = TestPorts();
    fs::path file_;
};

TEST_F(FakeReaderTest, AReaderThatNeverGreetsFailsTheOpenAndGivesItsPortsBack) {
    EXPECT_EQ(OpenError("nogreet", 3000), "Process creation timed out");
    EXPECT_TRUE(PoolWhole());
}

TEST_F(FakeReaderTest, FailedOpensNeverExhaustThePool) {
    ReaderLinkOptions o;
    o.program = Temp() / "no-such-program";
    o.ports = &pool_;
    for (int i = 0; i < 25; ++i) {
        try {
            tCSmjpgfilereader r(file_, {}, {}, o);
            ADD_FAILURE() << "opened";
        } catch (const vdl::platform::VdlError& e) {
            EXPECT_EQ(std::string(e.what()), "Process create failed with error : 2");
        }
    }
    EXPECT_TRUE(PoolWhole());
    EXPECT_THROW(tCSmjpgfilereader(Temp() / "missing.fmpg", {}, {}, o), vdl::platform::VdlError);
}

TEST_F(FakeReaderTest, WithOneSlotLeftTheOpenFailsAndReturnsThatSlot) {
    std::vector<std::int32_t> held;
    for (int i = 0; i < ReaderPortPool::kSlots - 1; ++i) held.push_back(pool_.Allocate());
    EXPECT_EQ(OpenError("glue"), "No ports available");
    const std::int32_t last = pool_.Allocate();
    EXPECT_NE(last, 0);
    pool_.Release(last);
    for (auto p : held) pool_.Release(p);
}

TEST_F(FakeReaderTest, EchoesGluedToRepliesAndRepliesInPiecesAreReadAsReplies) {
    for (const char* mode : {"glue", "split"}) {
        SCOPED_TRACE(mode);
        auto r = Open(mode);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(r->GetPercent(), GetInt32(AsBytes("abcd")));
            EXPECT_EQ(r->LastResult(), csres_ok);
            EXPECT_EQ(r->LastStatus(), csres_ok);
        }
        // A 4-byte reply is neither a file size nor a position.
        EXPECT_EQ(r->GetSize(), 1);
        r->Close();
    }
    EXPECT_TRUE(PoolWhole());
}

TEST_F(FakeReaderTest, ABrokenLengthFieldIsLinkDownNotAWait) {
    for (const char* mode : {"short", "huge"}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(OpenError(mode),
                  "Local Error during remote create : " + std::to_string(csres_linkdown));
    }
    EXPECT_TRUE(PoolWhole());
}

TEST_F(FakeReaderTest, AReaderThatDiesGivesLinkDown) {
    EXPECT_EQ(OpenError("die"),
              "Local Error during remote create : " + std::to_string(csres_linkdown));
}

TEST_F(FakeReaderTest, ASilentReaderTimesOutOnceAndTheLinkIsThenDown) {
    EXPECT_EQ(OpenError("silent"),
              "Local Error during remote create : " + std::to_string(csres_timeout));
    // A late reply would be taken for the next request's: after a time-out the link is down.
    auto r = Open("mute", 400);
    EXPECT_EQ(r->GetPosition(), 1);
    EXPECT_EQ(r->LastResult(), csres_timeout);
    EXPECT_EQ(r->GetSize(), 1);
    EXPECT_EQ(r->LastResult(), csres_linkdown);
}

TEST_F(FakeReaderTest, ARequestFromInsideTheWaitIsRefused) {
    tCSmjpgfilereader* reader = nullptr;
    std::vector<std::int32_t> nested;
    bool inside = false;
    auto pump = [&] {
        if (!reader || inside) return;
        inside = true;
        reader->SkipFrame();
        nested.push_back(reader->LastResult());
        inside = false;
    };
    auto r = Open("slow", 5000, pump);
    reader = r.get();
    EXPECT_EQ(r->GetPercent(), GetInt32(AsBytes("abcd")));
    EXPECT_EQ(r->LastResult(), csres_ok);
    ASSERT_FALSE(nested.empty());
    for (auto n : nested) EXPECT_EQ(n, csres_busy);
}

TEST_F(FakeReaderTest, AFrameLengthBeyondTheSharedMemoryGivesNoFrame) {
    auto r = Open("bigbmp");
    double t = 0;
    EXPECT_TRUE(r->ReadBitmap(t).isNull());
    EXPECT_EQ(t, 1.0);
    EXPECT_FALSE(r->ReadFrame(t).has_value());
}

TEST_F(FakeReaderTest, TheMapFileStaysForTheNextReaderOnThePort) {
    std::int32_t port = 0;
    {
        auto r = Open("glue");
        port = r->CommandPort();
        r->Close();
    }
    const fs::path map = Home() / (std::to_string(port) + ".map");
    ASSERT_TRUE(fs::exists(map));
    EXPECT_EQ(fs::file_size(map), csmapsize);
}

}  // namespace
