/*
 * Checks the files an alarm action leaves on disk, working in a temporary folder with a fake
 * clock. One test follows temporary pictures from their creation to their removal at the end of a
 * scope; the other compares the FTP log's lines with the text expected at the clock's time.
 */
#include "alarms/actions/temppicture.h"

#include <gtest/gtest.h>

#include <fstream>

#include "alarms/actions/alarmftpupload.h"
#include "alarms/manager/tests/alarmtestkit.h"
#include "engine/helpers/ftplogfile.h"
#include "testing/fakeclock.h"
#include "testing/temphome.h"

namespace {

namespace fs = std::filesystem;
using vdl::alarms::TempPicture;

// Two actions that start in the same millisecond get files of their own.
TEST(TempPictureTest, SameMillisecondGivesDifferentFiles) {
    vdl::testing::TempDir dir;
    vdl::testing::FakeClock clock;
    std::mutex lock;
    const fs::path source = dir.path() / "lastpic.jpg";
    std::ofstream(source) << "picture";
    // The paths are kept outside the block because they are checked after both objects are
    // destroyed.
    fs::path a_path, b_path;
    {
        TempPicture a(dir.path(), "malm", clock);
        TempPicture b(dir.path(), "malm", clock);
        a_path = a.Path();
        b_path = b.Path();
        ASSERT_FALSE(a_path.empty());
        ASSERT_FALSE(b_path.empty());
        EXPECT_NE(a_path, b_path);
        EXPECT_EQ(a_path.filename().string().rfind("malm", 0), 0u);
        EXPECT_TRUE(a.CopyFrom(source, lock));
        // A missing source gives false, and b's file must still be gone after the block.
        EXPECT_FALSE(b.CopyFrom(dir.path() / "missing.jpg", lock));
        EXPECT_EQ(fs::file_size(a_path), 7u);
    }
    EXPECT_FALSE(fs::exists(a_path));
    EXPECT_FALSE(fs::exists(b_path));
}

// FTPLOG.txt grows in place; the interrupted-request texts ("301") stay out of it, and nothing
// is written while the log is off.
TEST(AlarmFtpLogTest, AppendsInPlaceAndSkips301) {
    vdl::testing::TempDir dir;
    vdl::testing::FakeClock clock;
    std::mutex lock;
    const fs::path file = dir.path() / "FTPLOG.txt";
    // Binary mode keeps the CR LF as written; text mode on Windows would add a second CR.
    std::ofstream(file, std::ios::binary) << "earlier line\r\n";
    vdl::engine::FtpLogFile log(lock, file);
    vdl::alarms::AlarmFtpLogTarget target{&log, true, "/d/alm1.jpg", &clock};
    vdl::alarms::AlarmFtpLog(target, "220 ready");
    vdl::alarms::AlarmFtpLogError(target, "301 Interrupted");
    vdl::alarms::AlarmFtpLogError(target, "FTP exception refused");
    target.on = false;
    vdl::alarms::AlarmFtpLog(target, "not written");
    // The expected stamp is read after the logging, so it matches as long as the fake clock stands
    // still.
    const auto now = vdl::platform::ToLocal(clock.Now());
    const std::string when =
        vdl::platform::FormatShortDate(now) + " " + vdl::platform::FormatLongTime(now);
    EXPECT_EQ(vdl::alarms::testkit::ReadLines(file),
              (std::vector<std::string>{
                  "earlier line", "AlarmFTP: (/d/alm1.jpg) :" + when + ": 220 ready",
                  "AlarmFTPerr: (/d/alm1.jpg) :" + when + ": FTP exception refused"}));
}

}  // namespace
