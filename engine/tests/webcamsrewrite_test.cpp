#include "engine/manager/webcamsrewrite.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/manager/webcamsdef.h"
#include "testing/temphome.h"

namespace {

namespace fs = std::filesystem;
using namespace vdl::engine;

class WebcamsRewriteTest : public vdl::testing::TempHome {
  protected:
    void SetUp() override {
        TempHome::SetUp();
        base_ = Temp() / "kamerat";
        fs::create_directories(base_);
    }

    void WriteCameras(const std::vector<std::string>& names) {
        fs::remove(Def());
        for (const auto& name : names) {
            auto r = twebcamsettings::DefaultSettings(name);
            r.SetDescription("kuvaus " + name);
            ASSERT_TRUE(WebcamsDef(Def()).Append(r).has_value());
        }
    }

    // The names of the camera list a start would load from the file.
    std::vector<std::string> LoadedNames(const fs::path& file) const {
        std::vector<std::string> names;
        for (const auto& r : WebcamsDef(file).LoadCameras()) names.push_back(r.settings.Name());
        return names;
    }

    std::string Bytes(const fs::path& p) const {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path Def() const { return base_ / "webcams.def"; }
    fs::path Bak() const { return base_ / "webcams.bak"; }
    fs::path Tmp() const { return base_ / "_webcams.def"; }

    static KeepRecord DropRecord(std::int64_t dropped) {
        return [dropped](std::int64_t n, const twebcamsettings&) { return n != dropped; };
    }

    fs::path base_;
};

TEST_F(WebcamsRewriteTest, KeepsTheChosenRecordsAndThePreviousFileAsBackup) {
    WriteCameras({"A", "B", "C"});
    const std::string before = Bytes(Def());
    std::ofstream(Bak()) << "an older backup";

    const RewriteResult r = RewriteWebcamsDef(base_, DropRecord(1));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(LoadedNames(Def()), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(Bytes(Bak()), before);
    EXPECT_EQ(r.new_numbers, (std::vector<std::int64_t>{0, -1, 1}));
    EXPECT_FALSE(fs::exists(Tmp()));
    EXPECT_FALSE(fs::exists(base_ / "_webcams.bak"));
    // The kept records are the old bytes exactly.
    EXPECT_EQ(Bytes(Def()), before.substr(0, 19736) + before.substr(2 * 19736));
}

TEST_F(WebcamsRewriteTest, MissingFileWritesNothingAndPartialTailIsDropped) {
    RewriteResult r = RewriteWebcamsDef(base_, DropRecord(0));
    EXPECT_TRUE(r.missing);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(fs::exists(Def()));
    EXPECT_FALSE(fs::exists(Bak()));

    WriteCameras({"A", "B"});
    std::ofstream(Def(), std::ios::app | std::ios::binary) << "half a record";
    r = RewriteWebcamsDef(base_, [](std::int64_t, const twebcamsettings&) { return true; });
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(fs::file_size(Def()), 2u * 19736u);
    EXPECT_EQ(r.new_numbers.size(), 2u);
}

TEST_F(WebcamsRewriteTest, AFailedStepKeepsTheOldFileAndRemovesTheTemporary) {
    WriteCameras({"A", "B", "C"});
    const std::string before = Bytes(Def());
    // A failing step anywhere: the hook stands in for a failed write, sync or rename.
    for (RewriteStep failing : {RewriteStep::TempCreated, RewriteStep::RecordsWritten,
                                RewriteStep::TempSynced, RewriteStep::BackupMade}) {
        const RewriteResult r = RewriteWebcamsDef(base_, DropRecord(1), [&](RewriteStep s) {
            if (s == failing) throw std::runtime_error("levy täynnä");
        });
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, "Tiedoston kirjoitus epäonnistui: " + Def().string());
        EXPECT_EQ(Bytes(Def()), before);
        EXPECT_FALSE(fs::exists(Tmp()));
    }
    // _webcams.def cannot even be created (a folder is in the way).
    fs::create_directory(Tmp());
    EXPECT_FALSE(RewriteWebcamsDef(base_, DropRecord(1)).ok);
    EXPECT_EQ(Bytes(Def()), before);
}

// A child process is killed at each step of a rewrite in turn; after each, the file a start
// would load holds the whole old list or the whole new one.
TEST_F(WebcamsRewriteTest, KilledAtEveryStepLeavesAWholeListOldOrNew) {
    const std::vector<std::string> old_list = {"A", "B", "C", "D"};
    const std::vector<std::string> new_list = {"A", "C", "D"};
    bool completed = false;
    int saw_new = 0;
    for (int kill_at = 1; !completed && kill_at < 50; ++kill_at) {
        WriteCameras(old_list);
        fs::remove(Bak());
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int steps = 0;
            const RewriteResult r = RewriteWebcamsDef(base_, DropRecord(1), [&](RewriteStep) {
                if (++steps == kill_at) ::raise(SIGKILL);
            });
            ::_exit(r.ok ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        if (WIFEXITED(status)) {
            EXPECT_EQ(WEXITSTATUS(status), 0);
            completed = true;
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        }
        const auto loaded = LoadedNames(Def());
        EXPECT_TRUE(loaded == old_list || loaded == new_list) << "killed at step " << kill_at;
        EXPECT_FALSE(WebcamsDef(Def()).HasPartialRecord()) << "killed at step " << kill_at;
        if (loaded == new_list) {
            ++saw_new;
            EXPECT_EQ(LoadedNames(Bak()), old_list);
        }
    }
    EXPECT_TRUE(completed);
    EXPECT_GE(saw_new, 1);  // the last kill (after the install) already sees the new list
    // A stray _webcams.def from a killed rewrite does not hurt the next one.
    WriteCameras(old_list);
    std::ofstream(Tmp()) << "stray";
    ASSERT_TRUE(RewriteWebcamsDef(base_, DropRecord(1)).ok);
    EXPECT_EQ(LoadedNames(Def()), new_list);
    EXPECT_FALSE(fs::exists(Tmp()));
}

// A disk that fills up while _webcams.def is written (a file size limit, with SIGXFSZ ignored
// so the write fails instead of killing the process): the rewrite fails, the old file stays.
TEST_F(WebcamsRewriteTest, FullDiskKeepsTheOldFile) {
    WriteCameras({"A", "B", "C", "D"});
    const std::string before = Bytes(Def());
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = 19736 + 1000;  // room for one record and a bit
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
        const RewriteResult r = RewriteWebcamsDef(base_, DropRecord(1));
        ::_exit(r.ok ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the rewrite must fail on a full disk";
    EXPECT_EQ(Bytes(Def()), before);
    EXPECT_FALSE(fs::exists(Tmp()));
    EXPECT_FALSE(fs::exists(Bak()));
}

}  // namespace
