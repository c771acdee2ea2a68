/*
 * Runs copies, moves and deletions of recordings on real files in a temporary folder and then
 * looks at what is left on disk. Each test starts from a fresh source folder whose files hold
 * their own names as text, so a read shows which file ended up where. The fixture passes callbacks
 * that collect progress and failure texts for the tests to compare. An append lock held by a test
 * plays the recorder that is still writing an hour file.
 */
#include "recordings/browser/copymovejob.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "recordings/browser/deleterecordings.h"
#include "recordings/format/tests/recfixtures.h"
#include "testing/temphome.h"

namespace vdl::rec {
namespace {

namespace fs = std::filesystem;
using testkit::ReadFile;
using testkit::WriteFile;

class CopyMoveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(src_);
        fs::create_directories(dst_);
        for (const char* name : {"2026031010.mjpg", "2026031011.fmpg", "2026031011.fmpg.bmp", "2026031012.mjpg"})
            WriteFile(src_ / name, std::string("content of ") + name);
    }
    std::vector<std::string> Files(std::initializer_list<const char*> names) const {
        std::vector<std::string> files;
        for (const char* n : names) files.push_back((src_ / n).string());
        return files;
    }
    // Progress and failures are appended, not reset, so a test that calls this twice sees the
    // texts of both runs unless it clears them in between. The target is handed over with a
    // trailing slash.
    CopyMoveResult Run(const std::vector<std::string>& files, const fs::path& to, bool move,
                       std::function<bool()> stop = {}) {
        CopyMoveCallbacks cb;
        cb.progress = [this](int n, int total, const std::string&) {
            progress_.push_back(std::to_string(n) + "/" + std::to_string(total));
        };
        cb.failed = [this](const std::string& m) { failures_.push_back(m); };
        cb.stop = std::move(stop);
        return CopyMoveFiles(files, to.string() + "/", move, cb);
    }

    // Must stay the first member: the two folders below are built from its path, and members are
    // initialised in order of declaration.
    vdl::testing::TempDir dir_;
    fs::path src_ = dir_.path() / "cam";
    fs::path dst_ = dir_.path() / "out";
    std::vector<std::string> progress_, failures_;
};

TEST_F(CopyMoveTest, CopyAndMoveTakeTheThumbnailAlong) {
    const auto files = Files({"2026031010.mjpg", "2026031011.fmpg"});
    auto r = Run(files, dst_, false);
    EXPECT_EQ(r.done, 2);
    // Three files are copied but two are counted: the .bmp travels with its .fmpg and gets no step
    // of its own.
    EXPECT_EQ(progress_, (std::vector<std::string>{"1/2", "2/2"}));
    EXPECT_EQ(ReadFile(dst_ / "2026031011.fmpg.bmp"), "content of 2026031011.fmpg.bmp");
    EXPECT_EQ(ReadFile(src_ / "2026031010.mjpg"), "content of 2026031010.mjpg");

    // Empty the target, or the move would meet the copies just made and the checks below could
    // pass on the old ones.
    fs::remove_all(dst_);
    fs::create_directory(dst_);
    r = Run(files, dst_, true);
    EXPECT_EQ(r.done, 2);
    EXPECT_TRUE(failures_.empty());
    EXPECT_FALSE(fs::exists(src_ / "2026031011.fmpg.bmp"));
    EXPECT_FALSE(fs::exists(src_ / "2026031010.mjpg"));
    EXPECT_EQ(ReadFile(dst_ / "2026031011.fmpg.bmp"), "content of 2026031011.fmpg.bmp");
    EXPECT_EQ(ReadFile(dst_ / "2026031010.mjpg"), "content of 2026031010.mjpg");
}

TEST_F(CopyMoveTest, IntoTheSourceFolderIsRefusedAndKeepsTheFiles) {
    for (bool move : {false, true}) {
        failures_.clear();
        // Also through another spelling of the same folder.
        for (const fs::path& to : {src_, dir_.path() / "out" / ".." / "cam"}) {
            auto r = Run(Files({"2026031010.mjpg", "2026031011.fmpg"}), to, move);
            EXPECT_EQ(r.done, 0);
        }
        // Two spellings of the folder times two files makes four failures for each value of move;
        // the list is cleared at the start of each round.
        ASSERT_EQ(failures_.size(), 4u);
        EXPECT_EQ(failures_[0], "Virhe tiedostoa kopioitaessa" + (src_ / "2026031010.mjpg").string());
        EXPECT_EQ(ReadFile(src_ / "2026031010.mjpg"), "content of 2026031010.mjpg");
        EXPECT_EQ(ReadFile(src_ / "2026031011.fmpg.bmp"), "content of 2026031011.fmpg.bmp");
    }
}

TEST_F(CopyMoveTest, TheFileBeingWrittenIsNotMoved) {
    // The lock lasts as long as this object, here to the end of the test.
    auto writer = vdl::platform::LockedFile::OpenAppend(src_ / "2026031012.mjpg");
    ASSERT_TRUE(writer);
    auto r = Run(Files({"2026031010.mjpg", "2026031012.mjpg"}), dst_, true);
    EXPECT_EQ(r.done, 1);
    ASSERT_EQ(failures_.size(), 1u);
    // This failure names the target path, whereas the refusal of the same folder names the source
    // path.
    EXPECT_EQ(failures_[0], "Virhe tiedostoa kopioitaessa" + (dst_ / "2026031012.mjpg").string());
    EXPECT_TRUE(fs::exists(src_ / "2026031012.mjpg"));
    EXPECT_FALSE(fs::exists(dst_ / "2026031012.mjpg"));
}

TEST_F(CopyMoveTest, StopEndsAfterTheFileInHand) {
    int asked = 0;
    // The second question is answered with yes. One file has been moved by then, and the other two
    // stay in the source.
    auto r = Run(Files({"2026031010.mjpg", "2026031011.fmpg", "2026031012.mjpg"}), dst_, true,
                 [&asked] { return ++asked == 2; });
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.done, 1);
    EXPECT_TRUE(fs::exists(dst_ / "2026031010.mjpg"));
    EXPECT_TRUE(fs::exists(src_ / "2026031011.fmpg"));
}

TEST_F(CopyMoveTest, DeletesGoThroughSafeDeleteWithTheirThumbnails) {
    auto writer = vdl::platform::LockedFile::OpenAppend(src_ / "2026031012.mjpg");
    std::vector<std::string> failed;
    const int n = DeleteRecordings(Files({"2026031011.fmpg", "2026031012.mjpg", "missing.mjpg"}),
                                   [&failed](const std::string& f) { failed.push_back(f); });
    // The thumbnail is deleted too but not counted. The locked file and the missing one are both
    // reported, in the order they were given.
    EXPECT_EQ(n, 1);
    EXPECT_FALSE(fs::exists(src_ / "2026031011.fmpg.bmp"));
    EXPECT_TRUE(fs::exists(src_ / "2026031012.mjpg"));
    EXPECT_EQ(failed, Files({"2026031012.mjpg", "missing.mjpg"}));

    // Let go of the lock, or the hour file 12 would survive the next deletion as well.
    writer.reset();
    WriteFile(src_ / "header.txt", "h");
    WriteFile(src_ / "lastpic.jpg", "p");
    WriteFile(src_ / "2026031013.fmpg.bmp", "orphan");
    // The four are the hour files 10 and 12, header.txt and the thumbnail without a recording. The
    // picture lastpic.jpg is kept.
    EXPECT_EQ(DeleteAllRecordingsIn(src_.string()), 4);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(src_)) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"lastpic.jpg"});
}

}  // namespace
}  // namespace vdl::rec
