/*
 * Checks the .fmpg writer: the bytes of its records, the thumbnail it puts beside a new hour file,
 * and what survives failures and closes in the middle of a record. A record is a key or ordinary
 * marker, a packet, a stamp and a boundary, written by separate calls in that order. The writer
 * takes its folder and picture through callbacks, so a test can change picture_ while a writer
 * exists. The clock stands still in these tests, so each one deals with a single hour file.
 */
#include "recordings/format/tmjpgwriter_ffmpeg.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include <QColor>

#include "platform/bmpcodec.h"
#include "platform/datetime.h"
#include "platform/error.h"
#include "recordings/format/tests/recfixtures.h"
#include "testing/fakeclock.h"
#include "testing/golden.h"
#include "testing/temphome.h"

namespace {

namespace fs = std::filesystem;
using vdl::platform::FromLocal;
using vdl::rec::tmjpgwriter_ffmpeg;
using namespace vdl::rec::testkit;

// Only a view: the string must live until the call that uses the bytes has returned.
std::span<const std::uint8_t> Bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The expected bytes of one record. Unlike a .mjpg record it starts with a marker and has no
// content-type line after the boundary.
std::string FmpgRecord(bool key, const std::string& packet, const std::string& stamp) {
    return std::string(key ? "--myframekey\r" : "--myframeord\r") + packet + "--mytimestamp\r" +
           stamp + "--myboundary\r";
}

class FmpgWriterTest : public ::testing::Test {
  protected:
    void SetUp() override { clock_.SetWall(FromLocal({2012, 3, 5, 9, 41, 7, 0})); }

    std::string Folder() const { return dir_.path().string() + "/"; }
    fs::path File() const { return dir_.path() / "2012030509.fmpg"; }
    // The callbacks refer to this fixture, so the writer must not outlive the test.
    tmjpgwriter_ffmpeg Writer() {
        return tmjpgwriter_ffmpeg(
            clock_, [this] { return Folder(); }, [this] { return picture_; });
    }
    // A packet as the stream getter records it.
    static void WritePacket(tmjpgwriter_ffmpeg& w, bool key, const std::string& packet, double t) {
        key ? w.WriteKeyMarker() : w.WriteOrdinaryMarker();
        w.WriteText(Bytes(packet));
        w.WriteTimestamp(t);
        w.WriteBoundary();
    }

    vdl::testing::TempDir dir_;
    vdl::testing::FakeClock clock_;
    // Null until a test fills it, which means there is no picture to make a thumbnail from.
    QImage picture_;
};

TEST_F(FmpgWriterTest, GoldenBytesOfTheBufferedRunAndTheRecordsAfterIt) {
    tmjpgwriter_ffmpeg w(
        clock_, [this] { return Folder(); }, [this] { return picture_; });
    const double t = Stamp(2012, 3, 5, 9, 41, 7);
    // The raw-packet buffer's run goes first, as it stands (here not starting at a key frame).
    const std::string run = FmpgRecord(false, std::string("\x00\x00\x01\x41", 4), "20120305094105");
    // Text written with no marker before it must still open the hour file and land unchanged, with
    // its own older stamp.
    w.WriteText(Bytes(run));
    // The length is given because the packet holds zero bytes, at which a plain literal would end.
    WritePacket(w, true, std::string("\x00\x00\x00\x01\x65\xFF", 6), t);
    WritePacket(w, false, std::string("\x00\x00\x00\x01\x41", 5), t);
    w.Close();
    const std::string want = run + "--myframekey\r" + std::string("\x00\x00\x00\x01\x65\xFF", 6) +
                             "--mytimestamp\r20120305094107--myboundary\r"
                             "--myframeord\r" +
                             std::string("\x00\x00\x00\x01\x41", 5) +
                             "--mytimestamp\r20120305094107--myboundary\r";
    EXPECT_BYTES_EQ(Bytes(ReadFile(File())), Bytes(want));
    EXPECT_EQ(w.HourFileName(), Folder() + "2012030509.fmpg");
    EXPECT_FALSE(fs::exists(File().string() + ".bmp"));  // no picture yet: no thumbnail
}

TEST_F(FmpgWriterTest, ANewFileGetsAThumbnailAnExistingOneDoesNot) {
    picture_ = QImage(320, 240, QImage::Format_RGB32);
    picture_.fill(QColor(200, 40, 10));
    {
        // The inner block destroys the writer and so closes the file; the second writer below then
        // finds an existing hour file.
        auto w = Writer();
        WritePacket(w, true, "pkt", Stamp(2012, 3, 5, 9, 41, 7));
    }
    const QImage thumb = vdl::platform::ReadBmpFile(File().string() + ".bmp");
    ASSERT_FALSE(thumb.isNull());
    // The size is fixed and does not follow the 4:3 shape of the picture.
    EXPECT_EQ(thumb.size(), QSize(70, 55));
    EXPECT_EQ(thumb.pixelColor(35, 27), QColor(200, 40, 10));

    picture_.fill(QColor(0, 0, 255));
    auto w = Writer();  // a restart within the hour
    WritePacket(w, true, "pkt", Stamp(2012, 3, 5, 9, 41, 8));
    // Still the first colour: reopening the hour file must not replace its thumbnail, although the
    // picture has changed since.
    EXPECT_EQ(vdl::platform::ReadBmpFile(File().string() + ".bmp").pixelColor(35, 27),
              QColor(200, 40, 10));
}

TEST_F(FmpgWriterTest, AFailedThumbnailFailsOnlyTheRecordThatCreatedTheFile) {
    picture_ = QImage(16, 16, QImage::Format_RGB32);
    picture_.fill(Qt::white);
    fs::create_directory(File().string() + ".bmp");  // the bitmap cannot be written
    auto w = Writer();
    const double t = Stamp(2012, 3, 5, 9, 41, 7);
    // The marker is the first write, so it is the call that creates the file and then meets the
    // thumbnail error.
    EXPECT_THROW(w.WriteKeyMarker(), vdl::platform::VdlError);
    // The getter swallows each failure and goes on with the same record: it must not land.
    w.WriteText(Bytes(std::string("lost")));
    w.WriteTimestamp(t);
    w.WriteBoundary();
    // The hour file exists by now, so no thumbnail is attempted and the record goes through with
    // the folder still in the way.
    WritePacket(w, true, "kept", t);
    w.Close();
    EXPECT_EQ(ReadFile(File()), FmpgRecord(true, "kept", "20120305094107"));
}

// Camera stop closes the writer on the main thread while the getter thread writes packets:
// whatever the interleaving, the files hold whole records only.
TEST_F(FmpgWriterTest, ClosesFromAnotherThreadLeaveOnlyWholeRecords) {
    auto w = Writer();
    const std::string packet(500, 'p');
    std::atomic<bool> done{false};
    std::thread getter([&] {
        for (int i = 0; i < 3000; ++i) {
            // An exception that left the thread function would end the whole process, so a failed
            // record is passed over and the loop goes on.
            try {
                WritePacket(w, i % 10 == 0, packet, Stamp(2012, 3, 5, 9, 41, 7));
            } catch (const vdl::platform::VdlError&) {
            }
        }
        done = true;
    });
    // Closes as often as it can, so that many closes fall between the four calls of one record.
    while (!done) {
        w.Close();
        std::this_thread::yield();
    }
    // The thread must have finished before the last close and the reading of the file, or a record
    // could still be on its way.
    getter.join();
    w.Close();
    const std::string bytes = ReadFile(File());
    const std::string key = FmpgRecord(true, packet, "20120305094107");
    const std::string ord = FmpgRecord(false, packet, "20120305094107");
    // Both markers are 13 bytes long, so a record is 13 + 500 + 14 + 14 + 13 = 554 bytes either
    // way. This lets the file be cut into equal pieces below.
    ASSERT_EQ(key.size(), ord.size());
    // The number of records is not checked, since those cut by a close are dropped; only a partial
    // one is an error.
    ASSERT_EQ(bytes.size() % key.size(), 0u);
    for (std::size_t at = 0; at < bytes.size(); at += key.size()) {
        const std::string rec = bytes.substr(at, key.size());
        ASSERT_TRUE(rec == key || rec == ord) << "damaged record at " << at;
    }
}

}  // namespace
