// Disk management and the backup runner in the station: a camera recording from a local
// ffmpeg motion-JPEG server, its folder filled with sparse hour files of staged times, pruned
// by the 10 s timer's pass; and BACKUP_SETTINGS at the first close.
#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QStandardPaths>

#include "engine/camera/tstreamthread.h"
#include "engine/camera/twebcam.h"
#include "engine/manager/webcamsdef.h"
#include "engine/settings/tregconfig.h"
#include "recordings/backup/backupsettings.h"
#include "recordings/diskman/diskpruner.h"
#include "testing/localpeers.h"
#include "ui/tests/alarmstationfixture.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vdl::engine::tregconfig;
using vdl::rec::kMiB;
using vdl::ui::Station;
using vdl::ui::testkit::WaitUntil;

// One staged recording: its file name and how many hours back its modification time is set. The
// size is not kept here, since each test gives all its files the same one.
struct Staged {
    std::string name;
    int hours_old;
};

// Creates one recording of exactly the given size and age. The times are set after the write and
// the resize, because both of those would move the modification time back to now.
void Stage(const fs::path& folder, const Staged& f, std::int64_t size) {
    const fs::path p = folder / f.name;
    std::ofstream(p) << "\xFF\xD8\xFF";
    // Growing the file past its three written bytes leaves a hole, so thirteen files of 10 MiB
    // count as 130 MiB by length while taking almost no disk space.
    fs::resize_file(p, static_cast<std::uintmax_t>(size));
    const auto when = std::chrono::system_clock::now() - std::chrono::hours(f.hours_old);
    const timespec t{std::chrono::system_clock::to_time_t(when), 0};
    const timespec times[2] = {t, t};
    ::utimensat(AT_FDCWD, p.c_str(), times, 0);
    // The thumbnail's name is the whole recording name with ".bmp" added, so "2020010111.fmpg"
    // gets "2020010111.fmpg.bmp".
    if (vdl::platform::HasExtension(p, ".fmpg")) std::ofstream(p.string() + ".bmp") << "BM";
}

// Sums file lengths, not used blocks, so the sparse files count in full. The hour file being
// recorded is included; thumbnails are not, as their last extension is ".bmp".
std::int64_t RecordingBytes(const fs::path& folder) {
    std::int64_t total = 0;
    for (const auto& e : fs::directory_iterator(folder)) {
        const auto ext = e.path().extension();
        if (ext == ".mjpg" || ext == ".fmpg") total += static_cast<std::int64_t>(e.file_size());
    }
    return total;
}

// No thumbnail is left without the recording it belongs to.
bool NoOrphanThumbnails(const fs::path& folder) {
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string p = e.path().string();
        // Cutting the four characters of ".bmp" from the thumbnail's path gives the path of its
        // recording.
        if (p.size() > 9 && p.ends_with(".fmpg.bmp") && !fs::exists(p.substr(0, p.size() - 4)))
            return false;
    }
    return true;
}

class StationDiskTest : public vdl::ui::testkit::AlarmStationTest {
  protected:
    void SetUp() override {
        AlarmStationTest::SetUp();
        // The skip leaves SetUp here, with saved_step_ still 0 and no server, but TearDown runs
        // all the same.
        if (QStandardPaths::findExecutable("ffmpeg").isEmpty()) GTEST_SKIP() << "no ffmpeg";
        saved_step_ = vdl::engine::tstreamthread::ReconnectStepMs.load();
        // The camera may connect before ffmpeg listens; a short step makes it try again soon.
        vdl::engine::tstreamthread::ReconnectStepMs = 50;
        port_ = vdl::testing::FreeLocalPort();
        server_ = std::make_unique<vdl::testing::FfmpegMjpegServer>(
            port_, vdl::testing::FfmpegMjpegServer::Options{.size = "160x120", .rate = 5});
    }
    void TearDown() override {
        // The station goes first, so its camera is gone before the server it reads from and before
        // the shared reconnect step is put back.
        station_.reset();
        server_.reset();
        // Zero means SetUp skipped before saving the step, so there is nothing to restore.
        if (saved_step_) vdl::engine::tstreamthread::ReconnectStepMs = saved_step_;
        AlarmStationTest::TearDown();
    }

    // Must be called before StartRecording, which makes the station that loads the stored cameras.
    // The sign of the limit picks the rule: 100 is a size in MiB, -7 an age of seven days.
    void AddCamera(std::int32_t limit) {
        auto rec = vdl::engine::twebcamsettings::DefaultSettings("Piha");
        rec.SetAddress("127.0.0.1:" + std::to_string(port_));
        rec.SetStreamPath("video.mjpg");
        rec.SetConnectionType(0);
        rec.SetRecordMode(0);
        rec.SetDiskLimitOn(true);
        rec.SetDiskLimit(limit);
        ASSERT_TRUE(vdl::engine::WebcamsDef::InFolder(Home()).Append(rec).has_value());
    }

    // Stage two, the staged files in the camera's folder, then the camera recording until
    // its writer holds the current hour file.
    Station& StartRecording(const std::vector<Staged>& files, std::int64_t size) {
        Station& s = Make({}, vdl::engine::tstreamthread::Factory());
        EXPECT_TRUE(s.InitSystem());
        s.Timer3Timer();
        folder_ = s.WebcamManager()->CameraByIndex(1)->RecordFolder();
        fs::create_directories(folder_);
        for (const auto& f : files) Stage(folder_, f, size);
        // Nothing is pruned while no camera runs.
        s.Disk()->automanagedisktimerTimer();
        EXPECT_FALSE(s.Disk()->PruneRunning());
        s.WebcamManager()->StartCamera(1, 0);
        // Waiting for an open file ensures that a later prune meets a recording in progress, whose
        // path is kept to check that it survives.
        EXPECT_TRUE(WaitUntil(
            [&] { return !s.WebcamManager()->CameraByIndex(1)->Writer().OpenFileName().empty(); },
            60s));
        current_ = s.WebcamManager()->CameraByIndex(1)->Writer().OpenFileName();
        return s;
    }

    // Runs the timer's handler directly instead of waiting for its next tick, then polls until the
    // pass it started has ended, so the caller can look at the folder.
    void Prune(Station& s) {
        s.Disk()->automanagedisktimerTimer();
        ASSERT_TRUE(WaitUntil([&] { return !s.Disk()->PruneRunning(); }, 120s));
    }

    // Names run from 2020010110 to 2020010122 and ages from 300 down to 288 hours, so index order
    // is oldest first. Indexes 1, 5 and 9 are .fmpg files and get thumbnails.
    static std::vector<Staged> ThirteenHours() {
        std::vector<Staged> files;
        for (int i = 0; i < 13; ++i)
            files.push_back(
                {"20200101" + std::to_string(10 + i) + (i % 4 == 1 ? ".fmpg" : ".mjpg"), 300 - i});
        return files;
    }

    int port_ = 0;
    int saved_step_ = 0;
    std::unique_ptr<vdl::testing::FfmpegMjpegServer> server_;
    fs::path folder_;
    std::string current_;
};

// The staged files make 130 MiB and the target is below 99. Three deletions leave 100 MiB, still
// too much; the fourth leaves 90 plus the small current file, so indexes 0 to 3 go and the rest
// stay.
TEST_F(StationDiskTest, QuotaTakesTheOldestUntilUnderTheLimitLessOne) {
    AddCamera(100);
    Station& s = StartRecording(ThirteenHours(), 10 * kMiB);
    EXPECT_TRUE(s.Disk()->automanagedisktimer().isActive());
    EXPECT_EQ(s.Disk()->automanagedisktimer().interval(), 10000);
    Prune(s);
    const auto files = ThirteenHours();
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(fs::exists(folder_ / files[i].name)) << i;
    for (int i = 4; i < 13; ++i) EXPECT_TRUE(fs::exists(folder_ / files[i].name)) << i;
    EXPECT_LT(RecordingBytes(folder_), 99 * kMiB);
    EXPECT_TRUE(fs::exists(current_));
    EXPECT_TRUE(NoOrphanThumbnails(folder_));
    // Index 5 is a kept .fmpg, so its thumbnail must stay too; index 1 was deleted, and the orphan
    // check above covers its thumbnail.
    EXPECT_TRUE(fs::exists(folder_ / (files[5].name + ".bmp")));
    EXPECT_EQ(prompter_.Count("message"), 0);
}

// Seven days are 168 hours: the file of 170 hours goes and the one of 166 stays. The two hours on
// each side keep the test's own running time from changing the result.
TEST_F(StationDiskTest, AgeLimitTakesWhatIsOlderThanItsDays) {
    AddCamera(-7);
    const std::vector<Staged> files = {{"2020010100.mjpg", 24 * 30},
                                       {"2020010101.fmpg", 24 * 7 + 2},
                                       {"2020010102.mjpg", 24 * 7 - 2},
                                       {"2020010103.fmpg", 1}};
    Station& s = StartRecording(files, kMiB);
    Prune(s);
    EXPECT_FALSE(fs::exists(folder_ / files[0].name));
    EXPECT_FALSE(fs::exists(folder_ / files[1].name));
    EXPECT_TRUE(fs::exists(folder_ / files[2].name));
    EXPECT_TRUE(fs::exists(folder_ / files[3].name));
    EXPECT_TRUE(fs::exists(current_));
    EXPECT_TRUE(NoOrphanThumbnails(folder_));
}

// With archiving before deletion on, a recording that can't be archived must not be deleted, even
// though the folder is over its limit.
TEST_F(StationDiskTest, ArchiveFolderUnderARegularFileKeepsEverythingAndTellsOnce) {
    AddCamera(100);
    // A regular file can't hold a subfolder, so creating "plain/Piha/" fails whatever rights the
    // test runs with.
    const fs::path plain = Temp() / "plain";
    std::ofstream(plain) << "a file, not a folder";
    {
        vdl::engine::tconfigrec config;
        // The stored record is read first so that only the archive switch changes in it.
        tregconfig().ReadConfig(config);
        config.SetArchiveBeforeDelete(true);
        tregconfig().WriteConfig(config);
        vdl::rec::BackupSettings backup;
        backup.SetBackupDefaults();
        // Set after the defaults, which could otherwise overwrite the folder.
        backup.SetBackupFolder(plain.string());
        vdl::engine::BackupSettingsImage image;
        image.bytes = backup.bytes;
        tregconfig().WriteBackupSettings(image);
    }
    Station& s = StartRecording(ThirteenHours(), 10 * kMiB);
    s.Context().ErrorLog.Enabled = 1;  // the operator turned the error log on (Ctrl+G)
    Prune(s);
    // The second pass meets the same failure; the one-element list expected below shows that it
    // doesn't tell the operator again.
    Prune(s);
    for (const auto& f : ThirteenHours()) EXPECT_TRUE(fs::exists(folder_ / f.name)) << f.name;
    EXPECT_EQ(prompter_.Texts("message"),
              std::vector<std::string>{
                  "Arkistokansion luonnissa tapahtui virhe :" + (plain / "Piha/").string() +
                  ", tarkista polku ja tallennusmedia"});
    const auto errors = vdl::ui::testkit::Slurp(Home() / "errors.txt");
    EXPECT_NE(errors.find("Arkistokansion luonnissa tapahtui virhe"), std::string::npos);
}

using StationBackupTest = vdl::ui::testkit::AlarmStationTest;

// A first run has no BACKUP_SETTINGS: the close writes the defaults with what was changed in
// memory, after the backup runner is gone.
TEST_F(StationBackupTest, FirstCloseWritesTheRecordWithItsDefaults) {
    Station& s = Make();
    ASSERT_TRUE(s.InitSystem());
    ASSERT_NE(s.BackupRunner(), nullptr);
    EXPECT_EQ(s.BackupRunner()->NextTime(), 0);  // off by default
    for (const auto& step : Station::AbsentStartupSteps())
        EXPECT_EQ(step.find("backup runner"), std::string::npos);
    // These two bytes are changed only in the station's memory, so finding them in the stored
    // record below proves that the close wrote that memory and not a fresh set of defaults.
    s.Context().BackupSettings.bytes[849] = 1;
    s.Context().BackupSettings.bytes[850] = 1;
    s.FormClose();
    EXPECT_EQ(s.BackupRunner(), nullptr);
    vdl::engine::BackupSettingsImage stored;
    // Ok means the record now exists in the store.
    ASSERT_EQ(tregconfig().ReadBackupSettings(stored), vdl::platform::RegistryRead::Ok);
    const vdl::rec::BackupSettings b(stored);
    EXPECT_TRUE(b.OverwriteExisting());
    EXPECT_EQ(b.Schedule(), 1);
    EXPECT_EQ(b.Weekday(), 1);
    EXPECT_EQ(b.DayOfMonth(), 1);
    EXPECT_TRUE(b.WriteLog());
    EXPECT_EQ(stored.bytes[849], 1);
    EXPECT_EQ(stored.bytes[850], 1);
}

}  // namespace
