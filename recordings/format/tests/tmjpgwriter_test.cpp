/*
 * Checks tmjpgwriter by writing frames under a fake clock and comparing the finished hour files
 * byte for byte. WriteJpeg, WriteTimestamp and WriteBoundary together make one record, and the
 * clock at the start of a record decides which hour file it goes to. The tests cover the change of
 * hour and day, the repeated hour in autumn, reopening, locking, and failures or closes that must
 * leave whole records only. Most compare after Close.
 */
#include "recordings/format/tmjpgwriter.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/datetime.h"
#include "platform/error.h"
#include "platform/files.h"
#include "recordings/format/mjpgfilereader.h"
#include "recordings/format/tests/recfixtures.h"
#include "testing/fakeclock.h"
#include "testing/golden.h"
#include "testing/temphome.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vdl::platform::FromLocal;
using vdl::platform::LocalDateTime;
using vdl::rec::MjpgFileReader;
using vdl::rec::tmjpgwriter;
using namespace vdl::rec::testkit;

std::span<const std::uint8_t> Bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

class MjpgWriterTest : public ::testing::Test {
  protected:
    // This start time is behind the name "2012030509" and the stamp "20120305094107" expected in
    // tests that do not set the clock themselves.
    void SetUp() override { SetLocal({2012, 3, 5, 9, 41, 7, 0}); }

    void SetLocal(const LocalDateTime& t) { clock_.SetWall(FromLocal(t)); }
    std::string Folder() const { return dir_.path().string() + "/"; }
    fs::path File(const std::string& stamp) const { return dir_.path() / (stamp + ".mjpg"); }

    // One frame as the frame pipeline writes it, stamped with the clock's local time.
    void WriteFrame(tmjpgwriter& w, const std::string& jpeg) {
        w.WriteJpeg(Bytes(jpeg));
        // The stamp comes from the same clock that the writer names files by, so setting the clock
        // moves both.
        w.WriteTimestamp(vdl::platform::ToDateTime(clock_.Now()));
        w.WriteBoundary();
    }

    vdl::testing::TempDir dir_;
    vdl::testing::FakeClock clock_;
};

TEST_F(MjpgWriterTest, GoldenBytesOfOneRecord) {
    tmjpgwriter w(clock_, [this] { return Folder(); });
    const std::string jpeg("\xFF\xD8\xFF\xE0JFIF\xFF\xD9", 10);
    WriteFrame(w, jpeg);
    w.Close();
    // Spelled out instead of built with MjpgRecord, so a mistake in that helper cannot hide here;
    // other tests rely on the helper.
    const std::string want = jpeg +
                             "--mytimestamp\r"
                             "20120305094107"
                             "--myboundary\r"
                             "Content-type: image/jpeg\r\r";
    EXPECT_BYTES_EQ(Bytes(ReadFile(File("2012030509"))), Bytes(want));
    EXPECT_EQ(w.HourFileName(), Folder() + "2012030509.mjpg");
}

TEST_F(MjpgWriterTest, ANewFileBeginsAtTheFirstJpegStart) {
    // This callback gives the folder without a closing slash, unlike Folder().
    tmjpgwriter w(clock_, [this] { return dir_.path().string(); });  // "/" gets added
    // No picture start at all: the whole frame is dropped, flag stays set.
    WriteFrame(w, "no picture here");
    // Junk in front of the picture is cut off.
    const std::string jpeg = FakeJpeg(20, 1);
    // The four bytes of junk go, so that the file begins with FF D8.
    WriteFrame(w, "junk" + jpeg);
    // Once the file has begun, frames are written as given.
    WriteFrame(w, "x" + jpeg);
    w.Close();
    EXPECT_EQ(ReadFile(File("2012030509")),
              MjpgRecord(jpeg, "20120305094107") + MjpgRecord("x" + jpeg, "20120305094107"));
}

TEST_F(MjpgWriterTest, HourAndDayChangesStartNewFiles) {
    tmjpgwriter w(clock_, [this] { return Folder(); });
    const std::string a = FakeJpeg(10, 1), b = FakeJpeg(10, 2), c = FakeJpeg(10, 3);
    // The stamp keeps second 59 and drops the 900 ms; the next frame, 200 ms later, belongs to the
    // following hour.
    SetLocal({2012, 3, 5, 10, 59, 59, 900});
    WriteFrame(w, a);
    SetLocal({2012, 3, 5, 11, 0, 0, 100});
    WriteFrame(w, b);
    EXPECT_EQ(w.OpenFileName(), Folder() + "2012030511.mjpg");
    // Comparing the hour number alone would keep the file of the 5th open, so the date has to
    // count too.
    SetLocal({2012, 3, 6, 11, 0, 5, 0});  // same hour, next day
    WriteFrame(w, c);
    w.Close();
    EXPECT_EQ(ReadFile(File("2012030510")), MjpgRecord(a, "20120305105959"));
    EXPECT_EQ(ReadFile(File("2012030511")), MjpgRecord(b, "20120305110000"));
    EXPECT_EQ(ReadFile(File("2012030611")), MjpgRecord(c, "20120306110005"));
}

TEST_F(MjpgWriterTest, ARecordIsNeverSplitAcrossTheHour) {
    tmjpgwriter w(clock_, [this] { return Folder(); });
    const std::string jpeg = FakeJpeg(10, 1);
    SetLocal({2012, 3, 5, 10, 59, 59, 999});
    w.WriteJpeg(Bytes(jpeg));
    w.WriteTimestamp(Stamp(2012, 3, 5, 10, 59, 59));
    // 10:59:59.999 becomes 11:00:00.001, yet the boundary must follow its picture into the file of
    // hour 10.
    clock_.Advance(2ms);  // the hour turns between the pieces of one record
    w.WriteBoundary();
    w.Close();
    EXPECT_EQ(ReadFile(File("2012030510")), MjpgRecord(jpeg, "20120305105959"));
    // A boundary on its own must not create the file of the new hour either.
    EXPECT_FALSE(fs::exists(File("2012030511")));
}

TEST_F(MjpgWriterTest, AutumnDaylightSavingChangeKeepsLocalHourNames) {
    // Set before the writer and the frames, since both the names and the stamps depend on the
    // local zone. The clock set earlier by SetUp is replaced in the loop.
    ScopedTimeZone tz("Europe/Helsinki");
    tmjpgwriter w(clock_, [this] { return Folder(); });
    // 29 October 2023: at 04:00 summer time the clocks go back to 03:00.
    using std::chrono::sys_days;
    // Midnight UTC. The moments are given as offsets from it because the local time 03:30 occurs
    // twice that night and would not tell the two apart.
    const auto day = sys_days{std::chrono::year{2023} / 10 / 29};
    const std::pair<std::chrono::system_clock::duration, const char*> frames[] = {
        {-1min, "20231029025900"},  // 23:59 UTC = 02:59 summer time
        {30min, "20231029033000"},  // 00:30 UTC = 03:30 summer time
        {90min, "20231029033000"},  // 01:30 UTC = 03:30 winter time: the same local hour
        {150min, "20231029043000"},
    };
    std::string want03;
    for (const auto& [offset, stamp] : frames) {
        clock_.SetWall(day + offset);
        const std::string jpeg = FakeJpeg(10, static_cast<unsigned>(offset.count() % 97));
        WriteFrame(w, jpeg);
        // Characters 8 and 9 of the stamp are the hour. Two frames match, and both must be in the
        // one "03" file in the order written.
        if (std::string(stamp).substr(8, 2) == "03") want03 += MjpgRecord(jpeg, stamp);
    }
    w.Close();
    EXPECT_TRUE(fs::exists(File("2023102902")));
    EXPECT_EQ(ReadFile(File("2023102903")), want03);
    EXPECT_TRUE(fs::exists(File("2023102904")));
}

TEST_F(MjpgWriterTest, AnExistingHourFileIsAppendedTo) {
    const std::string a = FakeJpeg(10, 1), b = FakeJpeg(10, 2);
    {
        // Destroying this writer at the end of the block closes the file, so the next one has to
        // reopen it.
        tmjpgwriter w(clock_, [this] { return Folder(); });
        WriteFrame(w, a);
    }
    tmjpgwriter w(clock_, [this] { return Folder(); });
    // The cut at the first picture start applies whenever a writer opens a file, not just when the
    // file is new.
    WriteFrame(w, "junk" + b);
    w.Close();
    EXPECT_EQ(ReadFile(File("2012030509")),
              MjpgRecord(a, "20120305094107") + MjpgRecord(b, "20120305094107"));
}

TEST_F(MjpgWriterTest, TheOpenFileIsHeldAgainstOtherWritersAndDeletes) {
    tmjpgwriter first(clock_, [this] { return Folder(); });
    tmjpgwriter second(clock_, [this] { return Folder(); });
    WriteFrame(first, FakeJpeg(10, 1));
    try {
        // The exception comes before the frame's boundary is written, so the second writer is left
        // with an unfinished record.
        WriteFrame(second, FakeJpeg(10, 2));
        ADD_FAILURE() << "a second writer got the file";
    } catch (const vdl::platform::VdlError& e) {
        EXPECT_EQ(std::string(e.what()), "Et voi avata tiedostoa " + File("2012030509").string());
    }
    // The hold of the open file also shows to SafeDelete, which must report it and leave the file
    // alone.
    EXPECT_EQ(vdl::platform::SafeDelete(File("2012030509")), vdl::platform::DeleteResult::InUse);
    first.Close();
    WriteFrame(second, FakeJpeg(10, 2));  // the failed frame did not spoil the next one
    second.Close();
    EXPECT_EQ(vdl::platform::SafeDelete(File("2012030509")), vdl::platform::DeleteResult::Deleted);
}

TEST_F(MjpgWriterTest, AFolderThatCannotHoldTheFileIsReported) {
    // The writer does not make the folder. The text differs from that of a file which exists but
    // cannot be opened.
    tmjpgwriter w(clock_, [this] { return Folder() + "missing/"; });
    try {
        WriteFrame(w, FakeJpeg(10, 1));
        ADD_FAILURE() << "no error";
    } catch (const vdl::platform::VdlError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Et voi luoda tiedostoa " + Folder() + "missing/2012030509.mjpg");
    }
}

TEST_F(MjpgWriterTest, CloseInsideARecordDropsItWhole) {
    tmjpgwriter w(clock_, [this] { return Folder(); });
    const std::string a = FakeJpeg(10, 1), b = FakeJpeg(10, 2);
    w.WriteJpeg(Bytes(a));
    w.WriteTimestamp(Stamp(2012, 3, 5, 9, 41, 7));
    // Picture and stamp have been handed over but not the boundary, so the record is unfinished
    // and none of it may stay in the file.
    w.Close();
    w.WriteBoundary();  // the rest of the cut record goes nowhere
    // The stray boundary must not count as the end of this frame or stand in front of it.
    WriteFrame(w, b);
    w.Close();
    EXPECT_EQ(ReadFile(File("2012030509")), MjpgRecord(b, "20120305094107"));
}

// A full disk, made with a file-size limit in a child process so the test process keeps its
// own limits. The file must end with whole records and the failure must reach the caller.
TEST_F(MjpgWriterTest, AFullDiskKeepsWholeRecordsAndReportsTheFailure) {
    const std::string jpeg = FakeJpeg(3000, 7);
    // 3006 bytes of picture and 67 of text make 3073.
    const std::size_t record = MjpgRecord(jpeg, "20120305094107").size();
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Without this the signal would kill the child at the limit; ignored, it lets the write
        // fail with an error the writer can report.
        signal(SIGXFSZ, SIG_IGN);
        rlimit lim{};
        // 10 * 3073 + 1536 = 32266 bytes, so the eleventh record fits only in part.
        lim.rlim_cur = lim.rlim_max = 10 * record + record / 2;
        setrlimit(RLIMIT_FSIZE, &lim);
        tmjpgwriter w(clock_, [this] { return Folder(); });
        int written = 0;
        for (; written < 20; ++written) {
            try {
                WriteFrame(w, jpeg);
            } catch (const vdl::platform::VdlError& e) {
                const std::string want = "Et voi kirjoittaa tiedostoon " + Folder();
                // _exit skips destructors, so the child does not delete the temporary folder that
                // the parent still has to inspect. The exit code carries the result: 100 plus the
                // number of whole frames, or 1 when the text is wrong.
                _exit(std::string(e.what()).rfind(want, 0) == 0 ? 100 + written : 1);
            }
        }
        _exit(2);  // the failure never showed
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    // Ten frames went through and the eleventh failed: 100 + 10.
    EXPECT_EQ(WEXITSTATUS(status), 110);
    // The part of the eleventh record that did fit must be gone again, leaving 30730 bytes. The
    // child never closed the writer, so this was done when the write failed.
    EXPECT_EQ(fs::file_size(File("2012030509")), 10 * record);
    MjpgFileReader reader(File("2012030509"));
    double t = 0;
    int frames = 0;
    while (reader.ReadFrame(t)) ++frames;
    EXPECT_EQ(frames, 10);
}

}  // namespace
