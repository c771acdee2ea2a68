/*
 * Exercises a camera manager against a real definitions file in a temporary folder, with
 * acquisition threads, clock and window replaced by recording fakes. A typical test writes
 * records, loads them into a manager, calls it or hands it frames, then checks the file, the
 * thumbnails and what the fakes noted. Two later tests use real threads: one keeps delivering
 * frames while its manager is destroyed, the other streams from local ffmpeg servers. Both depend
 * on the main thread serving hand-offs while it waits. Camera numbers given to the manager count
 * from 1, while frame and status indexes, grid cells and record numbers count from 0.
 */
#include "engine/manager/twebcammanager.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QStandardPaths>
#include <QTimer>

#include "engine/models/tcameradefinition.h"
#include "engine/camera/tstreamthread.h"
#include "engine/manager/webcamsdef.h"
#include "platform/datetime.h"
#include "platform/error.h"
#include "platform/jpeg.h"
#include "platform/thread/mainthread.h"
#include "testing/fakeclock.h"
#include "testing/localpeers.h"
#include "testing/temphome.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace vdl::engine;
using vdl::platform::VdlError;

// ---- Fakes ------------------------------------------------------------------------------

// What the cameras did with their threads.
struct ThreadLog {
    // Grows with each thread built and never falls, so tests take the difference around a sweep to
    // count restarts.
    int created = 0;
    int alive = 0;
    // Threads destroyed without a Join() before; tests expect 0, since a real thread must have
    // ended before its object goes.
    int freed_unjoined = 0;
    int resumed = 0;
    std::vector<bool> resume_allowed_at_create;  // filled when a manager is given
    std::vector<bool> sweeps_free_at_create;     // filled when a kick is given
    // Null until Make() has built the manager; threads created while it is null leave no sample.
    const twebcammanager* manager = nullptr;
    const KickRequest* kick = nullptr;
};

// Stands in for an acquisition thread without running one. It begins parked and counts as finished
// only once joined, so a test sees exactly which calls the manager made.
class FakeThread : public AcquisitionThread {
  public:
    explicit FakeThread(ThreadLog& log) : log_(log) {
        ++log_.created;
        ++log_.alive;
        // The samples are taken in the constructor because threads are created in the middle of a
        // camera start, the one moment a caller of StartAll() cannot look at from outside.
        if (log_.manager) log_.resume_allowed_at_create.push_back(log_.manager->ResumeAllowed());
        if (log_.kick) log_.sweeps_free_at_create.push_back(log_.kick->SweepsFree());
    }
    ~FakeThread() override {
        if (!joined_) ++log_.freed_unjoined;
        --log_.alive;
    }
    void Start() override {}
    void RequestStop(bool) override { stop_ = true; }
    void Join() override { joined_ = true; }
    bool Finished() const override { return joined_; }
    bool Suspended() const override { return suspended; }
    void Resume() override {
        // Counts calls even when the thread is not parked, so a steady count proves that the sweep
        // left the thread alone and not merely that the call had no effect.
        ++log_.resumed;
        suspended = false;
    }
    void ReportStatus(int) override {}
    bool suspended = true;

  private:
    ThreadLog& log_;
    bool stop_ = false;
    bool joined_ = false;
};

class RecordingView : public CameraManagerView {
  public:
    void ShowLoadingProgress(int done, int total) override { progress.push_back({done, total}); }
    void HideLoading() override { ++hidden; }
    void RepaintGrid() override { ++grid_repaints; }
    void RepaintGridCell(int column, int row) override { cells.push_back({column, row}); }
    // Fixed at 3 so that cell positions can be worked out by hand: index 4 is column 4 % 3 = 1,
    // row 4 / 3 = 1.
    int GridColumns() const override { return 3; }
    void ShowError(const std::string& m) override { errors.push_back(m); }

    std::vector<std::pair<int, int>> progress;
    std::vector<std::pair<int, int>> cells;
    std::vector<std::string> errors;
    int hidden = 0;
    int grid_repaints = 0;
};

QImage Solid(int w, int h, QColor c) {
    QImage image(w, h, QImage::Format_BGR888);
    image.fill(c);
    return image;
}

// Returns a shared, constant buffer, the form frames carry, so a test can compare pointers to tell
// keeping the bytes from copying them.
std::shared_ptr<const std::vector<std::uint8_t>> Jpeg(int w, int h, QColor c) {
    return std::make_shared<const std::vector<std::uint8_t>>(
        vdl::platform::EncodeJpeg(Solid(w, h, c), 90));
}

// Reads in binary for exact comparison; a file that cannot be opened gives an empty string.
std::string FileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ManagerTest : public vdl::testing::TempHome {
  protected:
    void SetUp() override {
        TempHome::SetUp();
        base_ = Temp() / "kamerat";
        fs::create_directories(base_);
    }
    void TearDown() override {
        // The manager goes before the base class takes down the home, so its cameras and threads
        // end while the fixture around them is still whole.
        manager_.reset();
        TempHome::TearDown();
    }

    AcquisitionThreadFactory Factory() {
        // The camera and the role are ignored: each thread asked for is a FakeThread reporting to
        // the one log. The lambda holds the fixture pointer, so the manager must not outlive the
        // fixture.
        return [this](twebcam&, AcquisitionRole) { return std::make_unique<FakeThread>(log_); };
    }

    // Builds a manager on the fixture's context and fake clock but loads nothing. A second call
    // replaces the first manager, which makes references to it or its cameras invalid.
    twebcammanager& Make() {
        manager_ = std::make_unique<twebcammanager>(context_, base_.string(), context_.Extra1,
                                                    context_.Config, Factory(), clock_);
        manager_->SetView(&view_);
        // Set after construction, and again on each call, so the log points at the manager now in
        // use.
        log_.manager = manager_.get();
        log_.kick = &context_.Kick;
        return *manager_;
    }

    // Writes the records and loads them into a new manager.
    twebcammanager& Load(const std::vector<twebcamsettings>& records) {
        // Append() adds to what is there, so an old file must go first; then the record number
        // equals the position in the vector.
        fs::remove(Def());
        for (const auto& r : records) EXPECT_TRUE(WebcamsDef(Def()).Append(r).has_value());
        twebcammanager& m = Make();
        m.LoadCameras();
        return m;
    }
    twebcammanager& LoadNamed(const std::vector<std::string>& names) {
        std::vector<twebcamsettings> records;
        for (const auto& n : names) records.push_back(twebcamsettings::DefaultSettings(n));
        return Load(records);
    }

    std::vector<std::string> FileNames(const fs::path& file) const {
        std::vector<std::string> names;
        // Reads the file afresh instead of asking the manager, so it shows what was really saved.
        for (const auto& r : WebcamsDef(file).LoadCameras()) names.push_back(r.settings.Name());
        return names;
    }

    std::vector<std::string> CameraNames() const {
        std::vector<std::string> names;
        // Runs to Count(), which includes emptied slots; these show as "-" so that the numbering
        // of the cameras after them stays visible.
        for (int n = 1; n <= manager_->Count(); ++n) {
            const twebcam* c = manager_->CameraByIndex(n);
            names.push_back(c ? c->Settings()->Name() : "-");
        }
        return names;
    }

    fs::path Def() const { return base_ / "webcams.def"; }

    fs::path base_;
    tmaincontext context_;
    vdl::testing::FakeClock clock_;
    ThreadLog log_;
    RecordingView view_;
    // Declared last and therefore destroyed first: the manager and its threads refer to the
    // context, clock, log and view above.
    std::unique_ptr<twebcammanager> manager_;
};

// ---- Construction, access ------------------------------------------------------------------

TEST_F(ManagerTest, ProxyComesFromConfigAndExtra1AndNeedsAServer) {
    context_.Config.SetUseProxy(true);
    context_.Config.SetProxyServer("valvo.example");
    context_.Config.SetProxyPort(3128);
    context_.Extra1.SetProxyUser("kayttaja");
    context_.Extra1.SetProxyPassword("salasana");
    // Server and port come from the configuration, user and password from the other settings
    // object; the result joins the two.
    ProxySettings p = Make().Proxy();
    EXPECT_TRUE(p.on);
    EXPECT_EQ(p.server, "valvo.example");
    EXPECT_EQ(p.port, 3128);
    EXPECT_EQ(p.user, "kayttaja");
    EXPECT_EQ(p.password, "salasana");

    context_.Config.SetProxyServer("");
    EXPECT_FALSE(Make().Proxy().on);  // switched on but no server: no proxy
    // The folder was given without a final slash and comes back with one.
    EXPECT_EQ(manager_->BaseFolder(), base_.string() + "/");
}

TEST_F(ManagerTest, StatusPicturesAreGreenAndRedWithTheirTexts) {
    twebcammanager& m = Make();
    for (const QImage* image : {&m.OnlineBitmap(), &m.OfflineBitmap()}) {
        EXPECT_EQ(image->size(), QSize(300, 32));
    }
    // Pixel (2, 2) lies near the corner, clear of the text, and so shows the plain background
    // colour.
    EXPECT_EQ(QColor(m.OnlineBitmap().pixel(2, 2)), QColor(0, 128, 0));
    EXPECT_EQ(QColor(m.OfflineBitmap().pixel(2, 2)), QColor(255, 0, 0));
    // The text is drawn in the body, right of its left edge, and nowhere left of it.
    auto dark_columns = [](const QImage& image, int from, int to) {
        // Counts pixels, not columns. The limit of 40 parts text from background: qGray gives 64
        // for the green (128 * 16 / 32) and 87 for the red (255 * 11 / 32), so only darker drawing
        // is counted.
        int dark = 0;
        for (int x = from; x < to; ++x)
            for (int y = 0; y < image.height(); ++y)
                if (qGray(image.pixel(x, y)) < 40) ++dark;
        return dark;
    };
    EXPECT_GT(dark_columns(m.OnlineBitmap(), 55, 300), 20);
    EXPECT_EQ(dark_columns(m.OnlineBitmap(), 0, 54), 0);
    EXPECT_GT(dark_columns(m.OfflineBitmap(), 80, 300), 20);
    EXPECT_EQ(dark_columns(m.OfflineBitmap(), 0, 79), 0);
}

TEST_F(ManagerTest, CameraNumbersOutsideTheListGiveNoneOrTheRangeError) {
    twebcammanager& m = LoadNamed({"A", "B", "C"});
    ASSERT_EQ(m.Count(), 3);
    // A lookup with a bad number answers null, while the commands below throw; callers of
    // CameraByIndex() must therefore check the result.
    EXPECT_EQ(m.CameraByIndex(0), nullptr);
    EXPECT_EQ(m.CameraByIndex(m.Count() + 1), nullptr);
    EXPECT_EQ(m.CameraByIndex(-1), nullptr);
    ASSERT_NE(m.CameraByIndex(1), nullptr);
    EXPECT_EQ(m.CameraByIndex(3)->Settings()->Name(), "C");
    for (int n : {0, 4, -7}) {
        try {
            m.StartCamera(n, 2);
            // Reached only when StartCamera() did not throw, which a bare catch block would let
            // pass unnoticed.
            ADD_FAILURE() << n;
        } catch (const VdlError& e) {
            EXPECT_STREQ(e.what(), "Kamera kantaman ulkopuolella");
        }
        EXPECT_THROW(m.StopCamera(n), VdlError);
        EXPECT_THROW(m.ClearThumbnail(n), VdlError);
    }
    EXPECT_EQ(m.IndexOfName("B"), 2);
    EXPECT_EQ(m.IndexOfName("b"), -1);  // exact text
    EXPECT_EQ(m.IndexOfName("Z"), -1);
    // An emptied slot is no camera either.
    ASSERT_TRUE(m.DeleteCamera(2));
    // Deleting empties the slot without closing the gap, so the count stays 3 and C keeps number 3
    // until the list is loaded again.
    EXPECT_EQ(m.Count(), 3);
    EXPECT_EQ(m.CameraByIndex(2), nullptr);
    EXPECT_THROW(m.StartCamera(2, 2), VdlError);
    EXPECT_EQ(m.IndexOfName("C"), 3);
    // Deleting an already empty slot answers false instead of throwing, unlike starting it.
    EXPECT_FALSE(m.DeleteCamera(2));
}

TEST_F(ManagerTest, StartAndStopSinglyMarkedAndAll) {
    twebcammanager& m = LoadNamed({"A", "B", "C"});
    m.StartCamera(2, 1);
    EXPECT_EQ(m.RunningCount(), 1);
    m.StopCamera(2);
    EXPECT_EQ(m.RunningCount(), 0);

    m.MarkCamera(1);
    m.MarkCamera(3);
    m.MarkCamera(9);  // nothing there
    m.StartMarked();
    EXPECT_TRUE(m.CameraByIndex(1)->Running);
    EXPECT_FALSE(m.CameraByIndex(2)->Running);
    EXPECT_TRUE(m.CameraByIndex(3)->Running);
    m.StopMarked();
    EXPECT_EQ(m.RunningCount(), 0);
    // Marks are cleared here so that the group start below is seen to work without them.
    m.UnmarkAll();
    EXPECT_FALSE(m.CameraByIndex(1)->Marked);

    // The kick sweep must not resume threads while a group start runs, and the start holds
    // the kick itself, so no served frame lets its thread go on meanwhile either.
    context_.Kick.SetEnabled(true);
    // The starts above left samples as well; clearing leaves one per camera from StartAll(), which
    // makes three.
    log_.resume_allowed_at_create.clear();
    log_.sweeps_free_at_create.clear();
    m.StartAll();
    EXPECT_EQ(m.RunningCount(), 3);
    EXPECT_EQ(log_.resume_allowed_at_create, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(log_.sweeps_free_at_create, (std::vector<bool>{false, false, false}));
    // Both locks must be open again after the group start, or the sweeps would leave parked
    // threads asleep for good.
    EXPECT_TRUE(m.ResumeAllowed());
    EXPECT_TRUE(context_.Kick.SweepsFree());
    m.StopAll();
    EXPECT_EQ(m.RunningCount(), 0);
    EXPECT_EQ(log_.alive, 0);
    // Together with alive at 0 this shows that each thread was joined first and freed afterwards.
    EXPECT_EQ(log_.freed_unjoined, 0);
    EXPECT_TRUE(m.ResumeAllowed());
}

TEST_F(ManagerTest, OneCameraThatCannotStartDoesNotStopTheOthers) {
    auto blocked = twebcamsettings::DefaultSettings("B");
    twebcammanager& m = Load(
        {twebcamsettings::DefaultSettings("A"), blocked, twebcamsettings::DefaultSettings("C")});
    // A file where camera B's folder should be: its start fails with the folder message.
    fs::remove_all(base_ / "B");
    std::ofstream(base_ / "B") << "x";
    // Started singly, the camera reports its failure to the caller; in StartAll() the same failure
    // must not reach the caller or keep C from starting.
    EXPECT_THROW(m.StartCamera(2, 1), VdlError);
    m.StartAll();
    EXPECT_TRUE(m.CameraByIndex(1)->Running);
    EXPECT_FALSE(m.CameraByIndex(2)->Running);
    EXPECT_TRUE(m.CameraByIndex(3)->Running);
    // The block on resuming is lifted even though one start in the group failed.
    EXPECT_TRUE(m.ResumeAllowed());
}

// ---- Sweeps --------------------------------------------------------------------------------

TEST_F(ManagerTest, ResumeSweepWakesParkedThreadsOfRunningCamerasOnly) {
    auto self_paced = twebcamsettings::DefaultSettings("C");
    self_paced.SetConnectionType(3);
    twebcammanager& m = Load(
        {twebcamsettings::DefaultSettings("A"), twebcamsettings::DefaultSettings("B"), self_paced});
    m.StartCamera(1, 1);
    m.StartCamera(3, 1);
    // Resumes made during the starts do not belong to the sweep, so counting begins here.
    log_.resumed = 0;
    m.ResumeSuspendedThreads();
    EXPECT_EQ(log_.resumed, 1);  // A; B is stopped, C paces itself
    m.ResumeSuspendedThreads();
    EXPECT_EQ(log_.resumed, 1);  // A's thread is no longer parked
}

TEST_F(ManagerTest, SilentCamerasAreRestartedOncePerSweep) {
    twebcammanager& m = LoadNamed({"A", "B", "C"});
    // Two different modes, 254 and 0, so that a restart that fell back on one fixed mode would
    // show.
    m.StartCamera(1, 254);
    m.StartCamera(2, 0);
    // C stays stopped.
    twebcam& a = *m.CameraByIndex(1);
    twebcam& b = *m.CameraByIndex(2);
    const int created = log_.created;

    a.Alive = true;  // A's thread marked itself alive since the last sweep; B's did not
    m.RestartSilentCameras();
    // One new thread, for B. A was marked alive and C was not running, so neither is touched.
    EXPECT_EQ(log_.created - created, 1);
    EXPECT_TRUE(b.Running);
    EXPECT_EQ(b.EffectiveMode(), 0);  // restarted in the mode it had
    EXPECT_FALSE(a.Alive);            // every mark is cleared by the sweep
    EXPECT_FALSE(m.CameraByIndex(3)->Running);

    // Nobody marked anything since: both running cameras are restarted, each once.
    m.RestartSilentCameras();
    // One restart from the first sweep plus A and B from this one makes 3.
    EXPECT_EQ(log_.created - created, 3);
    EXPECT_EQ(a.EffectiveMode(), 254);
    // Five threads were created in all, yet two are alive: each restart frees the old thread
    // before or while it brings in the new one.
    EXPECT_EQ(log_.alive, 2);
    EXPECT_EQ(log_.freed_unjoined, 0);

    context_.Stopping = true;  // a stop-all in progress ends the sweep at once
    m.RestartSilentCameras();
    EXPECT_EQ(log_.created - created, 3);
}

TEST_F(ManagerTest, StaleCamerasAreRestartedAfterTwoMinutesWithoutAFrame) {
    twebcammanager& m = LoadNamed({"A", "B"});
    m.StartAll();
    const double now = vdl::platform::ToDateTime(clock_.Now());
    // Times are in days, and a day has 1440 minutes, so 3.0 / 1440 is three minutes. The base is
    // the fake clock, which stands still until advanced.
    m.CameraByIndex(1)->LastFrameTime = now - 3.0 / 1440;  // three minutes ago
    m.CameraByIndex(2)->LastFrameTime = now - 1.0 / 1440;  // one minute ago
    const int created = log_.created;
    m.RestartStaleCameras();
    // The limit is two minutes: A at three is restarted, B at one is left.
    EXPECT_EQ(log_.created - created, 1);
    EXPECT_EQ(m.RunningCount(), 2);
    clock_.Advance(90s);
    m.RestartStaleCameras();  // B is now 2.5 minutes old; A is still old (no frame came)
    // The one restart from before plus A and B now: a restart does not count as a frame, so A
    // stays stale.
    EXPECT_EQ(log_.created - created, 3);
    context_.Stopping = true;
    m.RestartStaleCameras();
    EXPECT_EQ(log_.created - created, 3);
}

// ---- Loading ---------------------------------------------------------------------------

TEST_F(ManagerTest, LoadCamerasSkipsEmptyNamesAndTakesLastPicturesAndTimes) {
    auto empty = twebcamsettings::DefaultSettings("");
    Load({twebcamsettings::DefaultSettings("A"), empty, twebcamsettings::DefaultSettings("C")});
    EXPECT_EQ(CameraNames(), (std::vector<std::string>{"A", "C"}));
    // The camera number and the record number part here: the file holds A at 0, the nameless
    // record at 1 and C at 2, while C is the second camera. Saving by camera position would
    // overwrite the wrong record.
    EXPECT_EQ(manager_->CameraByIndex(2)->RecordNumber(), 2);
    EXPECT_EQ(view_.progress.front(), std::make_pair(0, 100));
    // The total of 3 includes the nameless record, so the last report need not reach the total.
    EXPECT_EQ(view_.progress.back(), std::make_pair(1, 3));
    EXPECT_EQ(view_.hidden, 1);
    EXPECT_EQ(view_.grid_repaints, 1);

    // A's folder gets a last picture, C's a saved header and no picture.
    const auto pic = vdl::platform::EncodeJpeg(Solid(320, 240, Qt::white), 90);
    // The stream is a temporary that closes at the end of this statement. The file must be
    // complete before its time is set below, or a later flush would change that time again.
    std::ofstream(base_ / "A" / "lastpic.jpg", std::ios::binary)
        .write(reinterpret_cast<const char*>(pic.data()), static_cast<long>(pic.size()));
    // The pair is access time and modification time; the second is what the loaded camera should
    // show.
    const timespec times[2] = {{1700000000, 0}, {1700000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (base_ / "A" / "lastpic.jpg").c_str(), times, 0), 0);
    std::ofstream(base_ / "C" / "header.txt") << "Date: Tue, 15 Nov 1994 08:12:31 GMT\r\n";

    // Setting the same folder again reloads the list, which is when the saved pictures and headers
    // are picked up.
    manager_->SetBaseFolder(base_.string());
    ASSERT_EQ(manager_->Count(), 2);
    const twebcam& a = *manager_->CameraByIndex(1);
    const double mtime = vdl::platform::ToDateTime(
        std::chrono::system_clock::time_point(std::chrono::seconds(1700000000)));
    // The tolerance is in days: 1e-9 of a day is less than a tenth of a millisecond.
    EXPECT_NEAR(a.LastFrameTime.load(), mtime, 1e-9);
    const auto thumb = manager_->ThumbnailBitmap(1);
    ASSERT_TRUE(thumb.has_value());
    EXPECT_EQ(thumb->size(), QSize(160, 120));
    EXPECT_GT(qGray(thumb->pixel(80, 60)), 240);  // the white picture, stretched
    // The saved header is removed on loading, and its date does not become a frame time: without a
    // picture LastFrameTime stays 0.
    EXPECT_FALSE(fs::exists(base_ / "C" / "header.txt"));
    EXPECT_EQ(manager_->CameraByIndex(2)->LastFrameTime.load(), 0.0);
    EXPECT_LT(qGray(manager_->ThumbnailBitmap(2)->pixel(80, 60)), 10);  // blank
}

TEST_F(ManagerTest, MissingOrDamagedDefinitionsFile) {
    twebcammanager& m = Make();
    m.LoadCameras();
    EXPECT_EQ(m.Count(), 0);
    EXPECT_TRUE(view_.progress.empty());  // no file, no loading window

    // This replaces the manager, so m is no longer valid and the rest goes through manager_.
    LoadNamed({"A", "B"});
    // Bytes after the last whole record must neither add a camera nor cost the two good ones
    // before them.
    std::ofstream(Def(), std::ios::app | std::ios::binary) << "a damaged tail";
    manager_->SetBaseFolder(base_.string());
    EXPECT_EQ(CameraNames(), (std::vector<std::string>{"A", "B"}));
}

TEST_F(ManagerTest, ModelFilesLoadAndADamagedOneIsSkippedAndLogged) {
    context_.ErrorLog.SetFileName((Temp() / "errors.txt").string());
    context_.ErrorLog.Enabled = 1;
    for (const char* name : {"Axis", "Panasonic WV"}) {
        tcameradefinition model;
        model.SetTypeName(name);
        if (std::string(name) == "Axis") model.SetPtzLeft("/ptz?move=left");
        // Gives Axis.CDF and Pana.CDF, while the broken file ends in .cdf: the extension has to
        // match in either case.
        std::ofstream out(Home() / (std::string(name).substr(0, 4) + ".CDF"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(model.bytes.data()), tcameradefinition::kSize);
    }
    std::ofstream(Home() / "Broken.cdf") << "too short";
    twebcammanager& m = Make();
    // One unreadable model must not stop the others from loading; its name goes to the error log,
    // checked at the end.
    ASSERT_NO_THROW(m.LoadCameraDefinitions());
    const auto names = m.ModelNamesLower();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "axis");
    EXPECT_EQ(names[1], "panasonic wv");
    EXPECT_TRUE(m.ModelHasPtz(0));
    EXPECT_FALSE(m.ModelHasPtz(1));
    // Model indexes count from 0, and one past the list answers false rather than failing.
    EXPECT_FALSE(m.ModelHasPtz(7));
    EXPECT_NE(FileBytes(Temp() / "errors.txt").find("Broken.cdf"), std::string::npos);
}

// ---- New cameras and deletes --------------------------------------------------------------

TEST_F(ManagerTest, DefaultSettingsTakesTheFirstFreeCameraNumber) {
    twebcammanager& m = LoadNamed({"Cam001", "Cam002", "Cam003"});
    // Bare folders without a record. They take up a number too, so a new camera does not inherit
    // the pictures of an old one: 1 to 3 are cameras, 4 and 5 folders, and 6 is free.
    fs::create_directories(base_ / "Cam004");
    fs::create_directories(base_ / "Cam005");
    const twebcamsettings r = m.DefaultSettings();
    EXPECT_EQ(r.Name(), "Cam006");
    EXPECT_EQ(r.Refresh(), 5);
    EXPECT_TRUE(r.Enabled());
    EXPECT_FALSE(r.UseLogin());
    EXPECT_EQ(r.RecordMode(), 254);
    EXPECT_EQ(r, twebcamsettings::DefaultSettings("Cam006"));  // zero elsewhere
}

TEST_F(ManagerTest, AddCameraAppendsItsRecordAndReturnsItsNumber) {
    twebcammanager& m = LoadNamed({"A"});
    // The name offered is Cam002 although there is no Cam001: with one camera in the list the
    // numbering goes on from 2.
    EXPECT_EQ(m.AddCamera(m.DefaultSettings()), 2);
    EXPECT_EQ(m.CameraByIndex(2)->Settings()->Name(), "Cam002");
    EXPECT_EQ(FileNames(Def()), (std::vector<std::string>{"A", "Cam002"}));
    EXPECT_TRUE(m.ThumbnailBitmap(2).has_value());
    // The name also becomes a folder under the base folder, so one that leads out of it is
    // refused, and neither list nor count changes.
    EXPECT_THROW(m.AddCamera(twebcamsettings::DefaultSettings("../ulos")), VdlError);
    EXPECT_EQ(m.Count(), 2);
}

TEST_F(ManagerTest, DeletingCameraTwoOfThreeKeepsOneAndThreeAndABackupOfAll) {
    twebcammanager& m = LoadNamed({"A", "B", "C"});
    const std::string before = FileBytes(Def());
    ASSERT_TRUE(m.DeleteCamera(2));
    EXPECT_EQ(FileNames(Def()), (std::vector<std::string>{"A", "C"}));
    // The backup equals the old file byte for byte, so a wrong delete can be undone by copying it
    // back.
    EXPECT_EQ(FileBytes(base_ / "webcams.bak"), before);
    // The new file is written under this temporary name, which must be gone once the rewrite has
    // succeeded.
    EXPECT_FALSE(fs::exists(base_ / "_webcams.def"));
    EXPECT_FALSE(m.ThumbnailBitmap(2).has_value());

    // Until the list is rebuilt, the former camera 3 already saves into its record's new place.
    twebcam& c = *m.CameraByIndex(3);
    // Settings are changed by copying, editing the copy and handing it back whole, not by writing
    // into the camera's own.
    auto changed = *c.Settings();
    changed.SetDescription("ennen uudelleenlatausta");
    c.ReplaceSettings(changed);
    EXPECT_EQ(WebcamsDef(Def()).Count(), 2);
    // C was record 2 and moved to 1 when B's record went. With the old number the save would have
    // missed its record; the count of 2 above shows that nothing was appended either.
    EXPECT_EQ(WebcamsDef(Def()).Read(1)->Description(), "ennen uudelleenlatausta");

    // Reloading closes the gap, so C becomes camera 2. The reference c belongs to the old list and
    // must not be used after this.
    m.SetBaseFolder(base_.string());
    EXPECT_EQ(CameraNames(), (std::vector<std::string>{"A", "C"}));
    twebcam& former3 = *m.CameraByIndex(2);
    changed = *former3.Settings();
    changed.SetDescription("kamera 2");
    former3.ReplaceSettings(changed);
    EXPECT_EQ(WebcamsDef(Def()).Count(), 2);
    EXPECT_EQ(WebcamsDef(Def()).Read(1)->Description(), "kamera 2");
    // A check on the neighbour: a record number off by one would have written over A.
    EXPECT_EQ(WebcamsDef(Def()).Read(0)->Name(), "A");
}

TEST_F(ManagerTest, DeleteMarkedGoesByRecordNotByName) {
    // Two cameras share the name X. Deleting by name could take the second X along or instead of
    // the first.
    twebcammanager& m = LoadNamed({"X", "Y", "X", "Z"});
    m.MarkCamera(1);
    m.MarkCamera(4);
    m.DeleteMarkedCameras();
    EXPECT_EQ(FileNames(Def()), (std::vector<std::string>{"Y", "X"}));
    EXPECT_EQ(FileNames(base_ / "webcams.bak"), (std::vector<std::string>{"X", "Y", "X", "Z"}));
    EXPECT_EQ(CameraNames(), (std::vector<std::string>{"-", "Y", "X", "-"}));
    // This X was record 2. One deleted record lay before it and one after, and only the one before
    // moves it, so it is now 1.
    EXPECT_EQ(m.CameraByIndex(3)->RecordNumber(), 1);
}

TEST_F(ManagerTest, DeleteDisabledAndDeleteByName) {
    auto off = twebcamsettings::DefaultSettings("B");
    off.SetEnabled(false);
    twebcammanager& m =
        Load({twebcamsettings::DefaultSettings("A"), off, twebcamsettings::DefaultSettings("C"),
              twebcamsettings::DefaultSettings("D")});
    // Deletes by the enabled flag alone; no marks are needed.
    m.DeleteDisabledCameras();
    EXPECT_EQ(FileNames(Def()), (std::vector<std::string>{"A", "C", "D"}));
    EXPECT_EQ(CameraNames(), (std::vector<std::string>{"A", "-", "C", "D"}));

    m.DeleteRecordByName("C");
    EXPECT_EQ(FileNames(Def()), (std::vector<std::string>{"A", "D"}));
    // D began as record 3, moved to 2 when B went and to 1 when C went.
    EXPECT_EQ(m.CameraByIndex(4)->RecordNumber(), 1);
    // Deleting by name removes the record but leaves the camera in its slot; -1 says it has no
    // place in the file.
    EXPECT_EQ(m.CameraByIndex(3)->RecordNumber(), -1);  // its record is gone
}

TEST_F(ManagerTest, AFailedRewriteDeletesNothing) {
    twebcammanager& m = LoadNamed({"A", "B", "C"});
    m.StartCamera(2, 1);
    const std::string before = FileBytes(Def());
    // A folder under the temporary file's name makes opening it for writing fail, whatever the
    // user's rights.
    fs::create_directory(base_ / "_webcams.def");  // the temporary file cannot be made
    EXPECT_THROW(m.DeleteCamera(2), VdlError);
    ASSERT_NE(m.CameraByIndex(2), nullptr);
    // Still running, so the file is rewritten before the camera is touched. The other order would
    // leave a stopped or missing camera whose record still exists.
    EXPECT_TRUE(m.CameraByIndex(2)->Running);
    m.MarkCamera(1);
    EXPECT_THROW(m.DeleteMarkedCameras(), VdlError);
    EXPECT_NE(m.CameraByIndex(1), nullptr);
    EXPECT_EQ(FileBytes(Def()), before);
    // Record numbers must move only after the rewrite has succeeded; C is still 2.
    EXPECT_EQ(m.CameraByIndex(3)->RecordNumber(), 2);
}

// ---- Grid, thumbnails, events ---------------------------------------------------------------

TEST_F(ManagerTest, GridMapping) {
    twebcammanager& m = LoadNamed({"A", "B", "C"});
    EXPECT_EQ(m.GridCount(), 3);  // every camera starts at its own place
    // Cells count from 0 and cameras from 1, so cell 2 holds camera 3.
    EXPECT_EQ(m.CameraAtGridPosition(2), 3);
    m.ClearGridOrder();
    EXPECT_EQ(m.GridCount(), 0);
    // An empty cell answers 0, while a cell outside the grid answers -1, as checked at the end.
    EXPECT_EQ(m.CameraAtGridPosition(0), 0);
    m.SetGridPosition(3, 0);  // camera 3 in cell 0
    m.SetGridPosition(1, 2);
    EXPECT_EQ(m.CameraByIndex(3)->GridPosition, 0);
    EXPECT_EQ(m.CameraAtGridPosition(0), 3);
    EXPECT_EQ(m.CameraAtGridPosition(2), 1);
    EXPECT_EQ(m.GridCount(), 2);
    m.SetGridPosition(9, 0);  // nothing there: nothing changes
    m.SetGridPosition(2, 9);
    EXPECT_EQ(m.CameraAtGridPosition(0), 3);
    // Camera 2 lost its place in ClearGridOrder() and the refused cell 9 gave it none; -1 means
    // not shown.
    EXPECT_EQ(m.CameraByIndex(2)->GridPosition, -1);
    // Three cameras make cells 0 to 2, so 3 is the first one outside.
    EXPECT_EQ(m.CameraAtGridPosition(3), -1);
    EXPECT_EQ(m.CameraAtGridPosition(-1), -1);
}

TEST_F(ManagerTest, ThumbnailIsTurnedForTurnedCamerasAndClearedPerCell) {
    auto turned = twebcamsettings::DefaultSettings("T");
    turned.SetTurn(true);
    twebcammanager& m = Load(
        {twebcamsettings::DefaultSettings("A"), twebcamsettings::DefaultSettings("B"),
         twebcamsettings::DefaultSettings("C"), twebcamsettings::DefaultSettings("D"), turned});
    // Top half white, bottom half black.
    QImage half = Solid(640, 480, Qt::black);
    // The two halves differ so that a turn can be seen. The picture shrinks by 4, from 640x480 to
    // 160x120: thumbnail row 10 comes from about row 40, white, and row 110 from about row 440,
    // black.
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 640; ++x) half.setPixelColor(x, y, Qt::white);
    auto bytes =
        std::make_shared<const std::vector<std::uint8_t>>(vdl::platform::EncodeJpeg(half, 95));
    // Indexes 0 and 4 are cameras 1 and 5, the plain one and the turned one.
    for (int index : {0, 4}) m.JpegFrameArrived(CameraFrame{.index = index, .bytes = bytes});
    EXPECT_GT(qGray(m.ThumbnailBitmap(1)->pixel(80, 10)), 200);
    EXPECT_LT(qGray(m.ThumbnailBitmap(5)->pixel(80, 10)), 50);  // upside down
    EXPECT_GT(qGray(m.ThumbnailBitmap(5)->pixel(80, 110)), 200);

    m.ClearThumbnail(5);
    EXPECT_LT(qGray(m.ThumbnailBitmap(5)->pixel(80, 110)), 10);
    // Just one cell from the whole test: the two frames above did not ask for a cell repaint
    // through the view, only the clearing did.
    ASSERT_EQ(view_.cells.size(), 1u);
    EXPECT_EQ(view_.cells[0], std::make_pair(1, 1));  // index 4 in a grid of 3 columns
}

TEST_F(ManagerTest, FrameHandlerKeepsTheBytesAndDrawsThumbnailsAtMostOnceASecond) {
    twebcammanager& m = LoadNamed({"A", "B"});
    std::vector<int> forwarded;
    // Records the index of each frame passed on, which the full list below compares in order.
    m.OnFrame = [&](const CameraFrame& f) { forwarded.push_back(f.index); };

    const auto red = Jpeg(640, 480, Qt::red);
    m.JpegFrameArrived(CameraFrame{.index = 1, .bytes = red});
    EXPECT_EQ(m.CameraByIndex(2)->LastFrame().get(), red.get());  // the same bytes, no copy
    EXPECT_EQ(m.CameraByIndex(1)->LastFrame(), nullptr);
    EXPECT_GT(qRed(m.ThumbnailBitmap(2)->pixel(10, 10)), 200);

    const auto blue = Jpeg(640, 480, Qt::blue);
    clock_.Advance(500ms);
    m.JpegFrameArrived(CameraFrame{.index = 1, .bytes = blue});
    // The interval limits only the drawing; the newest bytes are kept for each frame.
    EXPECT_EQ(m.CameraByIndex(2)->LastFrame().get(), blue.get());
    EXPECT_GT(qRed(m.ThumbnailBitmap(2)->pixel(10, 10)), 200);  // too soon for a new thumbnail
    clock_.Advance(500ms);
    m.JpegFrameArrived(CameraFrame{.index = 1, .bytes = blue});
    // Red was drawn at 0 ms, blue was held back at 500 and is drawn at 1000. A full second is
    // enough, and the frame held back did not start the interval anew, or only 500 ms would have
    // passed.
    EXPECT_GT(qBlue(m.ThumbnailBitmap(2)->pixel(10, 10)), 200);
    // Camera A's first frame draws at once: the interval is per camera.
    m.JpegFrameArrived(CameraFrame{.index = 0, .bytes = blue});
    EXPECT_GT(qBlue(m.ThumbnailBitmap(1)->pixel(10, 10)), 200);

    // A damaged picture is still the last frame and still goes to the window.
    const auto junk = std::make_shared<const std::vector<std::uint8_t>>(10, 0x55);
    // Moves past the interval so that decoding the damaged bytes is really tried, not skipped as
    // too soon.
    clock_.Advance(2s);
    m.JpegFrameArrived(CameraFrame{.index = 0, .bytes = junk});
    EXPECT_EQ(m.CameraByIndex(1)->LastFrame().get(), junk.get());
    // Frames of no camera are dropped.
    m.JpegFrameArrived(CameraFrame{.index = 7, .bytes = red});
    m.JpegFrameArrived(CameraFrame{.index = -1, .bytes = red});
    // Three frames for index 1, then the blue and the damaged one for index 0; those for 7 and -1
    // are missing because they were dropped.
    EXPECT_EQ(forwarded, (std::vector<int>{1, 1, 1, 0, 0}));

    // Thumbnails off: nothing drawn, the window still gets its frames.
    m.ThumbnailsOn = false;
    clock_.Advance(2s);
    m.JpegFrameArrived(CameraFrame{.index = 1, .bytes = red});
    // Still blue although two seconds have passed and the frame was red.
    EXPECT_GT(qBlue(m.ThumbnailBitmap(2)->pixel(10, 10)), 200);
    EXPECT_EQ(forwarded.size(), 6u);
}

TEST_F(ManagerTest, GreyThumbnailsAndTheBitmapRoad) {
    context_.Config.SetMonoThumbnails('Y');
    twebcammanager& m = LoadNamed({"A"});
    m.JpegFrameArrived(CameraFrame{.index = 0, .bytes = Jpeg(320, 240, Qt::red)});
    EXPECT_EQ(m.ThumbnailBitmap(1)->format(), QImage::Format_Grayscale8);

    clock_.Advance(2s);
    // These bytes are not a picture, so a thumbnail can come only from the decoded image sent
    // beside them, while LastFrame() must return the bytes.
    const auto bmp = std::make_shared<const std::vector<std::uint8_t>>(100, 'B');
    int forwarded = 0;
    m.OnFrame = [&](const CameraFrame&) { ++forwarded; };
    m.BitmapFrameArrived(
        CameraFrame{.index = 0, .picture = Solid(640, 480, Qt::green), .bytes = bmp});
    EXPECT_EQ(m.CameraByIndex(1)->LastFrame().get(), bmp.get());
    const QImage thumb = *m.ThumbnailBitmap(1);
    EXPECT_EQ(thumb.size(), QSize(160, 120));
    // Grey thumbnails are on, yet this one keeps its colour: full green turned grey would give
    // about 127, well under 200. Only the JPEG road makes grey.
    EXPECT_GT(qGreen(thumb.pixel(5, 5)), 200);
    EXPECT_EQ(forwarded, 1);
}

TEST_F(ManagerTest, StatusEventsAreStoredAndForwarded) {
    twebcammanager& m = LoadNamed({"A", "B"});
    std::vector<std::pair<int, int>> seen;
    m.OnCameraStatus = [&](int i, int c) { seen.push_back({i, c}); };
    m.CameraStatusChanged(1, kStatusConnectionLost);
    EXPECT_EQ(m.CameraByIndex(2)->Status.load(), kStatusConnectionLost);
    // Throws from the window's side. The error must not reach the reporting thread, and the status
    // must be stored all the same.
    m.OnCameraStatus = [&](int, int) { throw VdlError("ikkuna"); };
    EXPECT_NO_THROW(m.CameraStatusChanged(0, kStatusReceiving));
    EXPECT_EQ(m.CameraByIndex(1)->Status.load(), kStatusReceiving);
    // One entry only, since the second status went to the handler that replaced the recording one.
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1, kStatusConnectionLost}}));
}

// ---- Destruction with threads that are still handing frames over ------------------------------

// A thread that delivers frames through the hand-off as fast as it can until told to stop.
class HandOffThread : public AcquisitionThread {
  public:
    HandOffThread(twebcam& camera, std::atomic<int>& frames, std::atomic<int>& running)
        : camera_(camera), frames_(frames), running_(running) {}
    ~HandOffThread() override {
        // Destroying a std::thread that is still joinable ends the program, hence the check and
        // the join.
        if (worker_.joinable()) {
            stop_ = true;
            worker_.join();  // a last guard; the camera joins first
        }
    }
    void Start() override {
        // Raised by the caller, before the worker exists, so the count is exact as soon as
        // StartAll() returns.
        ++running_;
        // Encoded once before the worker starts; the worker then only reads it, so it needs no
        // lock.
        bytes_ = Jpeg(64, 48, Qt::gray);
        worker_ = std::thread([this] {
            while (!stop_) {
                try {
                    // Frames reach the manager on the main thread through this hand-off. What it
                    // throws is caught below, because an exception leaving a thread function would
                    // end the program.
                    vdl::platform::MainThread::Run([this] {
                        camera_.Host().JpegFrameArrived(
                            CameraFrame{.index = camera_.Index(), .bytes = bytes_});
                    });
                    ++frames_;
                } catch (...) {
                }
            }
            // The flag is set before the wake-up, so a main thread waiting in Join() finds it true
            // when it looks again. In the other order it could go back to waiting with no further
            // wake-up to come.
            done_ = true;
            --running_;
            vdl::platform::MainThread::Wake();
        });
    }
    void RequestStop(bool) override { stop_ = true; }
    void Join() override {
        // A bare join here would deadlock: the worker may be waiting for the main thread to take
        // its frame while the main thread waits for the worker. So hand-offs are served until the
        // loop has ended, and then the join is short.
        vdl::platform::MainThread::WaitServing([this] { return done_.load(); });
        worker_.join();
    }
    bool Finished() const override { return done_; }
    bool Suspended() const override { return false; }
    void Resume() override {}
    void ReportStatus(int) override {}

  private:
    twebcam& camera_;
    std::atomic<int>& frames_;
    std::atomic<int>& running_;
    std::shared_ptr<const std::vector<std::uint8_t>> bytes_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> done_{false};
    std::thread worker_;
};

TEST_F(ManagerTest, DestroyJoinsEveryThreadWhileServingItsHandOffs) {
    for (const char* n : {"A", "B", "C", "D"})
        ASSERT_TRUE(WebcamsDef(Def()).Append(twebcamsettings::DefaultSettings(n)).has_value());
    // Both counters stand before the manager, so they outlive the threads that write to them.
    std::atomic<int> frames{0};
    std::atomic<int> running{0};
    auto m = std::make_unique<twebcammanager>(
        context_, base_.string(), context_.Extra1, context_.Config,
        [&](twebcam& camera, AcquisitionRole) {
            return std::make_unique<HandOffThread>(camera, frames, running);
        },
        clock_);
    // A plain int is enough, since OnFrame runs in the hand-off on the main thread.
    int delivered = 0;
    m->OnFrame = [&](const CameraFrame&) { ++delivered; };
    m->LoadCameras();
    m->StartAll();
    ASSERT_EQ(running.load(), 4);
    // The wait has to serve hand-offs; merely sleeping would leave all four workers stuck on their
    // first frame and the count at 0.
    ASSERT_TRUE(vdl::platform::MainThread::WaitServing([&] { return frames.load() >= 40; }, 60s));
    // Destroyed while every thread is busy handing frames over.
    m->MarkCamera(2);
    // Ends one thread while the other three go on delivering, so the removal meets live traffic
    // from the cameras that stay.
    m->DeleteMarkedCameras();
    m.reset();
    EXPECT_EQ(running.load(), 0);
    // Each of the 40 hand-offs counted above had already returned, so each had reached OnFrame.
    EXPECT_GE(delivered, 40);
}

// ---- Eight real motion-JPEG cameras -----------------------------------------------------------

class ManagerStreamTest : public ManagerTest {
  protected:
    void SetUp() override {
        ManagerTest::SetUp();
        // The step is shared by all stream threads of the process, so it is saved here and put
        // back in TearDown() for later tests.
        saved_step_ = tstreamthread::ReconnectStepMs.load();
        // A camera asked before its ffmpeg listens tries again soon.
        tstreamthread::ReconnectStepMs = 50;
    }
    void TearDown() override {
        // The threads must end before the step is restored; the reset in the base class then finds
        // nothing left to do.
        manager_.reset();
        tstreamthread::ReconnectStepMs = saved_step_;
        ManagerTest::TearDown();
    }

    // Serves hand-offs and Qt events (the kick timer) until done or the time-out.
    static bool WaitUntil(const std::function<bool()>& done, std::chrono::seconds timeout) {
        // Uses the real steady clock, not the fixture's fake one, because the streams run in real
        // time.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            // Both calls are needed: this one takes frames from the threads, the next lets Qt
            // timers fire, without which parked threads would not be resumed.
            vdl::platform::MainThread::ServePending();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    int saved_step_ = 0;
};

TEST_F(ManagerStreamTest, EightFfmpegCamerasDeliverToTheWindowAndStopAllEndsEveryThread) {
    // Without ffmpeg there is nothing to stream from, so the test is skipped instead of failing.
    if (QStandardPaths::findExecutable("ffmpeg").isEmpty()) GTEST_SKIP() << "ffmpeg not found";
    constexpr int kCameras = 8;
    std::vector<std::unique_ptr<vdl::testing::FfmpegMjpegServer>> servers;
    fs::remove(Def());
    for (int i = 0; i < kCameras; ++i) {
        const int port = vdl::testing::FreeLocalPort();
        servers.push_back(std::make_unique<vdl::testing::FfmpegMjpegServer>(
            port, vdl::testing::FfmpegMjpegServer::Options{
                      .size = "320x240", .rate = 10, .restart = false}));
        ASSERT_TRUE(servers.back()->Started());
        auto r = twebcamsettings::DefaultSettings("Cam00" + std::to_string(i + 1));
        r.SetAddress("127.0.0.1:" + std::to_string(port));
        r.SetStreamPath("video.mjpg");
        r.SetSourceKind(2);
        r.SetRecordMode(255);  // monitor only: the test is about delivery, not recording
        ASSERT_TRUE(WebcamsDef(Def()).Append(r).has_value());
    }
    // Built here and not by Make(), because it needs the real thread factory and the default
    // clock. No view is set, so loading has to work without one.
    manager_ = std::make_unique<twebcammanager>(context_, base_.string(), context_.Extra1,
                                                context_.Config, tstreamthread::Factory());
    twebcammanager& m = *manager_;
    std::vector<int> frames(kCameras, 0);
    std::vector<int> started(kCameras, 0);
    m.OnFrame = [&](const CameraFrame& f) {
        // Inside a lambda a failed ASSERT leaves only the lambda, which still keeps the access
        // below within its range.
        ASSERT_TRUE(f.index >= 0 && f.index < kCameras);
        // The camera already holds the frame when the window hears of it, and it is the same
        // buffer.
        EXPECT_EQ(m.CameraByIndex(f.index + 1)->LastFrame().get(), f.bytes.get());
        ++frames[static_cast<std::size_t>(f.index)];
    };
    m.OnCameraStatus = [&](int index, int code) {
        if (code == kStatusStarted && index >= 0 && index < kCameras)
            ++started[static_cast<std::size_t>(index)];
    };
    m.LoadCameras();
    ASSERT_EQ(m.Count(), kCameras);

    // The kick timer of the supervision, as the main window runs it.
    QTimer kick;
    kick.setInterval(1);
    // The timer runs on the main thread and fires only while events are processed, as in
    // WaitUntil().
    QObject::connect(&kick, &QTimer::timeout, [&] { m.ResumeSuspendedThreads(); });
    kick.start();

    m.StartAll();
    EXPECT_EQ(m.RunningCount(), kCameras);
    const bool all_delivered = WaitUntil(
        [&] { return std::all_of(frames.begin(), frames.end(), [](int n) { return n >= 3; }); },
        120s);
    for (int i = 0; i < kCameras; ++i) {
        // Checked per camera before the overall result, so a failure names the cameras that
        // delivered too little.
        EXPECT_GE(frames[static_cast<std::size_t>(i)], 3) << "camera " << i + 1;
        // Exactly one start message each; a second would mean that a camera had been started again
        // during the wait.
        EXPECT_EQ(started[static_cast<std::size_t>(i)], 1) << "camera " << i + 1;
    }
    ASSERT_TRUE(all_delivered);

    const auto before = std::chrono::steady_clock::now();
    // Called from the main thread while frames still arrive, so it has to serve their hand-offs as
    // it joins, as in the fake thread above.
    m.StopAll();
    const auto took = std::chrono::steady_clock::now() - before;
    kick.stop();
    // Each thread ends its running request within a few loop slices of being told to stop.
    EXPECT_LT(took, 5s) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                        << " ms";
    RecordProperty(
        "stop_all_ms",
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    EXPECT_EQ(m.RunningCount(), 0);
    for (int n = 1; n <= kCameras; ++n)
        EXPECT_EQ(m.CameraByIndex(n)->CurrentAcquisitionThread(), nullptr) << n;
    // Nothing arrives after the stop: every thread has ended.
    const std::vector<int> after_stop = frames;
    // The condition is never true, so this simply serves hand-offs and events for a full second; a
    // frame still queued or a thread still running would raise a count.
    WaitUntil([] { return false; }, 1s);
    EXPECT_EQ(frames, after_stop);
    std::cout << "StopAll took "
              << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms\n";
}

}  // namespace
