/*
 * Exercises a camera object against fakes, so its start, stop, saving, alarm and picture handling
 * can be checked without a network or real acquisition threads. A fixture gives the tests a
 * temporary base folder, a fake host that collects status codes, and a thread factory whose
 * products only write events to a shared log. A test usually builds a camera from a record, drives
 * it directly, and then compares the log, the status codes, the bytes of webcams.def or the
 * folders on disk with what it expects. Timers need a running Qt event loop, so tests that wait
 * for one pump events, while others call the timer's handler themselves.
 */
#include "engine/camera/twebcam.h"

#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>

#include "engine/camera/camerafolders.h"
#include "engine/settings/tmaincontext.h"
#include "engine/manager/webcamsdef.h"
#include "platform/bmpcodec.h"
#include "platform/error.h"
#include "platform/jpeg.h"
#include "testing/temphome.h"

namespace {

namespace fs = std::filesystem;
using vdl::engine::AcquisitionRole;
using vdl::engine::AcquisitionThread;
using vdl::engine::CameraFrame;
using vdl::engine::CameraHost;
using vdl::engine::twebcam;
using vdl::engine::twebcamsettings;
using vdl::engine::WebcamsDef;
using vdl::platform::VdlError;

// ---- Fakes ------------------------------------------------------------------------------

class FakeAlarms : public vdl::engine::CameraAlarms {
  public:
    // Keeps the camera's list index, in order of arrival, so a test can check both which camera
    // raised the alarm and how many times it did so.
    void MotionAlarm(int index) override { motion.push_back(index); }
    void ConnectionLostAlarm(int index) override { lost.push_back(index); }
    void CameraGoing(const vdl::engine::twebcam&) override {}
    std::vector<int> motion;
    std::vector<int> lost;
};

// Stands in for the owner of the cameras. It holds the shared context and the model list, and
// records status changes; arriving frames are ignored because these tests hand pictures to the
// camera directly.
class FakeHost : public CameraHost {
  public:
    vdl::engine::tmaincontext& Context() override { return context; }
    vdl::engine::ProxySettings Proxy() const override { return {}; }
    void JpegFrameArrived(const CameraFrame&) override {}
    void BitmapFrameArrived(const CameraFrame&) override {}
    void CameraStatusChanged(int index, int code) override { statuses.push_back({index, code}); }
    std::span<const std::string> ModelNamesLower() const override { return models; }
    // The bounds check lets a test fill models and leave ptz empty or shorter: a model without an
    // entry counts as having no PTZ.
    bool ModelHasPtz(std::size_t i) const override { return i < ptz.size() && ptz[i]; }

    // Drops the camera index and keeps the codes in order, which is enough where a test has a
    // single camera. Repeated codes stay in the list, so unwanted duplicates show up in a
    // comparison.
    std::vector<int> Codes() const {
        std::vector<int> out;
        for (const auto& s : statuses) out.push_back(s.second);
        return out;
    }

    vdl::engine::tmaincontext context;
    std::vector<std::pair<int, int>> statuses;
    std::vector<std::string> models;
    // Parallel to models: entry i belongs to models[i].
    std::vector<bool> ptz;
};

// What the camera did with the threads it was given, in order, and the rules it must keep:
// a thread is joined before it is freed, and no two threads of one kind are alive at once.
struct ThreadLog {
    // Entries have the form kind, id, colon, action, for example "acq1:stop+resume".
    std::vector<std::string> events;
    std::map<std::string, int> alive;  // by kind: "acq", "alarm", "preview"
    // A high-water mark, raised at construction and never lowered, so a brief overlap of two
    // threads is still visible after both are gone.
    int max_acquisition_alive = 0;     // "acq" and "alarm" together
    int max_preview_alive = 0;
    int freed_unjoined = 0;
    int created = 0;
};

// An acquisition thread that runs nothing: calls from the camera become log entries and flags, all
// on the caller's thread. That makes the order of events exact, and the log needs no lock.
class FakeThread : public AcquisitionThread {
  public:
    // The id comes from a counter in the shared log, so it starts at 1 in each test and goes up by
    // one per thread made. A camera started twice therefore produces acq1 and then acq2.
    FakeThread(twebcam& camera, ThreadLog& log, AcquisitionRole role)
        : camera_(camera), log_(log), id_(++log.created) {
        // Preview wins over alarm_recording when a role has both set.
        kind_ = role.preview ? "preview" : role.alarm_recording ? "alarm" : "acq";
        ++log_.alive[kind_];
        // Reading through operator[] also creates missing entries with the value 0, so the maximum
        // can be taken before a thread of the other kind has existed.
        const int acq = log_.alive["acq"] + log_.alive["alarm"];
        log_.max_acquisition_alive = std::max(log_.max_acquisition_alive, acq);
        log_.max_preview_alive = std::max(log_.max_preview_alive, log_.alive["preview"]);
        Note("create");
    }
    // Checks at the moment of freeing whether Join was called. The count is kept in the log
    // because the thread object itself is gone when the test looks.
    ~FakeThread() override {
        if (!joined_) ++log_.freed_unjoined;
        --log_.alive[kind_];
        Note("free");
    }
    void Start() override { Note("start"); }
    // The two spellings let a test tell a stop that also wakes a parked thread from one that
    // leaves it parked.
    void RequestStop(bool resume) override {
        Note(resume ? "stop+resume" : "stop");
        stop_requested_ = true;
    }
    // A join without an earlier stop request would block forever on a real thread that runs until
    // told to stop. Here it returns at once, and the event name gives the mistake away.
    void Join() override {
        Note(stop_requested_ ? "join" : "join-without-stop");
        joined_ = true;
    }
    bool Finished() const override { return joined_; }
    bool Suspended() const override { return suspended; }
    void Resume() override {
        Note("resume");
        suspended = false;
    }
    // Does the visible part of a status report: it stores the code in the camera first and then
    // tells the host, so a host that reads Status during the call sees the new value. The log
    // entry shows that the report came through the thread and not from the camera itself.
    void ReportStatus(int code) override {
        Note("status" + std::to_string(code));
        camera_.Status = static_cast<std::uint8_t>(code);
        camera_.Host().CameraStatusChanged(camera_.Index(), code);
    }
    // Set by a test to pretend that the thread is parked; Resume clears it again.
    bool suspended = false;

  private:
    void Note(const std::string& what) {
        log_.events.push_back(kind_ + std::to_string(id_) + ":" + what);
    }
    twebcam& camera_;
    ThreadLog& log_;
    int id_;
    std::string kind_;
    bool stop_requested_ = false;
    bool joined_ = false;
};

// Gives an empty vector when the file cannot be opened, so a comparison of contents should go with
// a check that the file exists or has the expected size.
std::vector<char> FileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Writes the records back to back with no header, so record n starts at byte n *
// twebcamsettings::kSize. The tests use this to build a webcams.def independently of the code they
// check.
void WriteRecords(const fs::path& p, const std::vector<twebcamsettings>& records) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    for (const auto& r : records)
        out.write(reinterpret_cast<const char*>(r.bytes.data()),
                  static_cast<std::streamsize>(r.bytes.size()));
}

// A picture whose left half is red and right half blue, so a half turn shows.
QImage TwoColour(int w, int h) {
    // With w = 64 the columns 0 to 31 are red and 32 to 63 are blue.
    QImage image(w, h, QImage::Format_BGR888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixelColor(x, y, x < w / 2 ? Qt::red : Qt::blue);
    return image;
}

std::vector<std::uint8_t> Jpeg(const QImage& image) {
    return vdl::platform::EncodeJpeg(image, 90);
}

// Uses wide limits instead of exact colours because JPEG compression is lossy and shifts the
// values a little.
bool Reddish(const QColor& c) {
    return c.red() > 150 && c.blue() < 100;
}
bool Bluish(const QColor& c) {
    return c.blue() > 150 && c.red() < 100;
}

// Polls the condition for up to ten seconds while running the Qt event loop. Without processEvents
// a QTimer on this thread would never fire, and waiting for its effect would always time out.
bool WaitFor(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The condition is tested before the deadline, so one that is already true succeeds without
    // any waiting.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class TwebcamTest : public vdl::testing::TempHome {
  protected:
    // The base class goes first because Temp() is used for the folder that all the camera folders
    // and webcams.def live in.
    void SetUp() override {
        TempHome::SetUp();
        base = Temp() / "cams";
        fs::create_directories(base);
    }

    // Builds the factory that the camera calls whenever it needs a thread. The lambda captures the
    // fixture, so it must not be used after the test has ended.
    vdl::engine::AcquisitionThreadFactory Factory() {
        return [this](twebcam& cam, AcquisitionRole role) -> std::unique_ptr<AcquisitionThread> {
            auto t = std::make_unique<FakeThread>(cam, log, role);
            // A plain pointer to an object that the camera owns: it may be followed only until the
            // camera frees that thread, which Stop and the camera's destructor do.
            last_thread = t.get();
            return t;
        };
    }

    // Makes a camera as if read from webcams.def, without writing the file. The default of -2
    // means that the record number equals the list index; -1 could not serve here, since it is the
    // number of a camera that has no record yet.
    std::unique_ptr<twebcam> Loaded(const twebcamsettings& record, int index = 0,
                                    std::int64_t record_number = -2) {
        return twebcam::CreateFromRecord(host, Factory(), record, index,
                                         record_number == -2 ? index : record_number,
                                         base.string());
    }

    // The events of the log that mention one of the given words.
    std::vector<std::string> Events() const { return log.events; }

    fs::path base;
    // Cameras and their threads refer to host and log. Tests keep cameras as locals, so these are
    // destroyed before the fixture's members are.
    FakeHost host;
    ThreadLog log;
    FakeThread* last_thread = nullptr;
};

twebcamsettings Cam(const std::string& name) {
    return twebcamsettings::DefaultSettings(name);
}

// ---- The record in webcams.def ------------------------------------------------------------

// A record with an empty name is skipped when the list is loaded, so the camera at list
// position 2 holds record 3: it must write there and nowhere else.
TEST_F(TwebcamTest, SavesIntoItsOwnRecordOnly) {
    const fs::path def = base / "webcams.def";
    // The third record is the nameless one. It still takes up its place in the file, which is why
    // D is record 3 although it would be the third camera in the list.
    WriteRecords(def, {Cam("A"), Cam("B"), twebcamsettings{}, Cam("D"), Cam("E")});
    const auto before = FileBytes(def);

    auto cam = Loaded(Cam("D"), /*index=*/2, /*record_number=*/3);
    twebcamsettings changed = *cam->Settings();
    changed.SetPostAlarmSeconds(42);
    cam->ReplaceSettings(changed);

    const auto after = FileBytes(def);
    ASSERT_EQ(after.size(), before.size());
    // Compares the file slice by slice: record n covers the bytes from n * r up to (n + 1) * r.
    // Only the slice of record 3 may differ, and it must differ, so a save that did nothing fails
    // too.
    const std::size_t r = twebcamsettings::kSize;
    for (std::size_t n = 0; n < 5; ++n) {
        const bool same =
            std::equal(before.begin() + n * r, before.begin() + (n + 1) * r, after.begin() + n * r);
        EXPECT_EQ(same, n != 3) << "record " << n;
    }
    EXPECT_EQ(WebcamsDef(def).Read(3)->PostAlarmSeconds(), 42);
}

TEST_F(TwebcamTest, CreateNewAppendsItsRecordAtOnce) {
    const fs::path def = base / "webcams.def";
    WriteRecords(def, {Cam("A"), Cam("B")});
    twebcamsettings rec = Cam("C");
    rec.SetPostAlarmSeconds(7);
    // Two records are in the file already, so the appended one gets number 2.
    auto cam = twebcam::CreateNew(host, Factory(), 2, base.string(), rec);
    EXPECT_EQ(cam->RecordNumber(), 2);
    EXPECT_EQ(WebcamsDef(def).Count(), 3);
    EXPECT_EQ(WebcamsDef(def).Read(2)->bytes, rec.bytes);
    EXPECT_TRUE(fs::is_directory(base / "C"));
    EXPECT_EQ(cam->NoConnectionTimer().interval(), twebcam::kNoConnectionNewMs);

    // A camera created into a missing file becomes its first record.
    fs::remove(def);
    // The list index is 5 but the record number is 0: the number comes from where the record
    // landed in the file, not from the index.
    auto first = twebcam::CreateNew(host, Factory(), 5, base.string(), Cam("F"));
    EXPECT_EQ(first->RecordNumber(), 0);
    EXPECT_EQ(WebcamsDef(def).Count(), 1);

    // When the record cannot be appended yet, the camera has no record number and the next
    // save appends it, rather than writing over whichever record sits at its list position.
    fs::remove(def);
    // A directory with the file's name makes opening it for writing fail, which holds whatever
    // user the test runs as.
    fs::create_directory(def);
    auto later = twebcam::CreateNew(host, Factory(), 0, base.string(), Cam("G"));
    EXPECT_EQ(later->RecordNumber(), -1);
    fs::remove(def);
    WriteRecords(def, {Cam("A"), Cam("B")});
    // The save finds two records and appends, giving number 2. Had the list index 0 been taken for
    // the record number, A would have been overwritten, which the check on record 0 would show.
    EXPECT_TRUE(later->SaveSettings());
    EXPECT_EQ(later->RecordNumber(), 2);
    EXPECT_EQ(WebcamsDef(def).Read(0)->Name(), "A");
    EXPECT_EQ(WebcamsDef(def).Read(2)->Name(), "G");
}

// Saving never re-creates or cuts webcams.def: a save that cannot go where it belongs fails
// and leaves whatever is there as it was.
TEST_F(TwebcamTest, SaveSettingsThatCannotWriteLeavesTheFileAlone) {
    const fs::path def = base / "webcams.def";
    auto cam = Loaded(Cam("D"), 0, 3);

    // Missing file: record 3 cannot become the first record of a new file.
    EXPECT_FALSE(cam->SaveSettings());
    EXPECT_FALSE(fs::exists(def));

    // The file is shorter than the camera's record number (the manager rewrote it).
    WriteRecords(def, {Cam("A"), Cam("B")});
    const auto before = FileBytes(def);
    EXPECT_FALSE(cam->SaveSettings());
    EXPECT_EQ(FileBytes(def), before);

    // Something that cannot be opened as a file at all.
    fs::remove(def);
    fs::create_directory(def);
    EXPECT_FALSE(cam->SaveSettings());
    EXPECT_TRUE(fs::is_directory(def));
}

// The reply date is 151 seconds later than the modification date, so the comparison also catches
// the two fields being swapped. The interval check shows that a loaded camera uses a different
// no-connection time from a newly created one.
TEST_F(TwebcamTest, LoadedCameraReadsItsSavedReplyHeaders) {
    fs::create_directories(base / "A");
    std::ofstream(base / "A" / "header.txt") << "HTTP/1.0 200 OK\r\n"
                                             << "Date: Tue, 15 Nov 1994 08:12:31 GMT\r\n"
                                             << "Last-Modified: Tue, 15 Nov 1994 08:10:00 GMT\r\n";
    auto cam = Loaded(Cam("A"));
    EXPECT_GT(cam->HeaderDate.load(), 0);
    EXPECT_LT(cam->HeaderLastModified.load(), cam->HeaderDate.load());
    EXPECT_EQ(cam->NoConnectionTimer().interval(), twebcam::kNoConnectionMs);
}

// ---- Names and folders -------------------------------------------------------------------

TEST_F(TwebcamTest, ReplaceSettingsMovesTheCameraFolderWithTheName) {
    WriteRecords(base / "webcams.def", {Cam("Old")});
    auto cam = Loaded(Cam("Old"));
    // An ofstream makes no folders, so this file can exist only if loading the camera has already
    // made base/Old. Its later presence under New shows that the folder was moved with its
    // contents.
    std::ofstream(base / "Old" / "2024010112.mjpg") << "x";
    twebcamsettings renamed = *cam->Settings();
    renamed.SetName("New");
    cam->ReplaceSettings(renamed);
    EXPECT_FALSE(fs::exists(base / "Old"));
    EXPECT_TRUE(fs::exists(base / "New" / "2024010112.mjpg"));
    EXPECT_EQ(cam->CameraFolder(), (base / "New").string() + "/");
    EXPECT_EQ(WebcamsDef::InFolder(base).Read(0)->Name(), "New");

    // With a data folder of its own the recordings stay where they are.
    const fs::path own = Temp() / "own";
    fs::create_directories(own);
    twebcamsettings with_own = *cam->Settings();
    with_own.SetDataFolder(own.string());
    // The data folder is set in one step and the name in a second, so that the rename happens
    // while the camera already has a folder of its own.
    cam->ReplaceSettings(with_own);
    with_own.SetName("Newer");
    cam->ReplaceSettings(with_own);
    EXPECT_TRUE(fs::exists(base / "New" / "2024010112.mjpg"));
    EXPECT_EQ(cam->RecordFolder(), own.string() + "/");
}

// Tries each bad name on an existing camera and on a new one. A refusal must come before anything
// has changed, so the name in memory, the bytes of webcams.def and the folders outside the base
// are all checked.
TEST_F(TwebcamTest, NamesThatAreNotOneFolderAreRefused) {
    WriteRecords(base / "webcams.def", {Cam("A")});
    const auto before = FileBytes(base / "webcams.def");
    auto cam = Loaded(Cam("A"));
    for (const std::string bad : {"../outside", "a/b", "", "..", "."}) {
        SCOPED_TRACE(bad);
        twebcamsettings rec = *cam->Settings();
        rec.SetName(bad);
        try {
            cam->ReplaceSettings(rec);
            ADD_FAILURE() << "accepted";
        } catch (const VdlError& e) {
            EXPECT_EQ(e.what(), vdl::engine::CameraNameMessage(bad));
        }
        EXPECT_EQ(cam->Settings()->Name(), "A");
        EXPECT_THROW(twebcam::CreateNew(host, Factory(), 1, base.string(), rec), VdlError);
    }
    EXPECT_EQ(FileBytes(base / "webcams.def"), before);
    EXPECT_FALSE(fs::exists(Temp() / "outside"));

    // A bad name read from the file: the camera loads, but never starts or makes folders.
    auto loaded = Loaded(Cam("../outside"), 1);
    EXPECT_THROW(loaded->Start(1), VdlError);
    EXPECT_FALSE(loaded->Running);
    EXPECT_FALSE(fs::exists(Temp() / "outside"));
    EXPECT_EQ(log.created, 0);
}

TEST_F(TwebcamTest, FolderThatCannotBeMadeStopsStart) {
    // The base folder is a file: no folder can be made under it.
    const fs::path blocked = Temp() / "blocked";
    std::ofstream(blocked) << "x";
    auto cam = twebcam::CreateFromRecord(host, Factory(), Cam("A"), 0, 0, blocked.string());
    try {
        cam->Start(1);
        ADD_FAILURE() << "started";
    } catch (const VdlError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Nauhoituskansioon pääsyssä oli ongelma, tarkista tilanne. Kansio oli " +
                      blocked.string() + "/A/");
    }
    EXPECT_FALSE(cam->Running);
    // No status 4 and no thread: the folder is checked before the start is announced, so a failed
    // start leaves nothing to undo.
    EXPECT_TRUE(host.statuses.empty());
    EXPECT_EQ(log.created, 0);
}

// ---- Start and Stop ---------------------------------------------------------------------

TEST_F(TwebcamTest, StartAndStopOwnTheThread) {
    {
        auto cam = Loaded(Cam("A"));
        cam->Start(1);
        EXPECT_TRUE(cam->Running);
        // Start(1) takes the mode from the record, which is 254 in the default settings.
        EXPECT_EQ(cam->EffectiveMode(), 254);
        EXPECT_GT(cam->StartTime.load(), 0);
        EXPECT_EQ(cam->CurrentAcquisitionThread(), last_thread);
        cam->Stop();
        EXPECT_FALSE(cam->Running);
        EXPECT_EQ(cam->CurrentAcquisitionThread(), nullptr);
        EXPECT_EQ(cam->Prebuffer(), nullptr);
        cam->Stop();  // a stopped camera: nothing more
        cam->Start(1);
    }  // destroyed while running
    // The second half, from acq2, comes partly from the destructor: a camera destroyed while
    // running must go through the same stop, join and free as an explicit Stop. The second Stop
    // call leaves no trace in the list.
    EXPECT_EQ(log.events,
              (std::vector<std::string>{"acq1:create", "acq1:start", "acq1:stop+resume",
                                        "acq1:join", "acq1:free", "acq2:create", "acq2:start",
                                        "acq2:stop+resume", "acq2:join", "acq2:free"}));
    // Code 4 announces a start and 6 a stop, so two full runs give two pairs.
    EXPECT_EQ(host.Codes(), (std::vector<int>{4, 6, 4, 6}));
    EXPECT_EQ(log.freed_unjoined, 0);
}

// The maker-library driver parks inside the library: it must not be woken on stop.
TEST_F(TwebcamTest, StopDoesNotWakeTheMakerLibraryDriver) {
    twebcamsettings rec = Cam("A");
    rec.SetConnectionType(3);
    auto cam = Loaded(rec);
    cam->Start(1);
    cam->Stop();
    // Entries 0 and 1 are the create and the start, so entry 2 is the stop request; it lacks
    // "+resume" for this connection type.
    EXPECT_EQ(log.events[2], "acq1:stop");
}

TEST_F(TwebcamTest, StartOnARunningCameraKeepsItsThreadAndStatus) {
    // The argument of Start is not always a mode: 1 means the record's mode, 2 keeps the mode of a
    // running camera and otherwise takes the record's, while 255 here is used as the mode itself.
    // The record holds 0, so the sources can be told apart.
    twebcamsettings rec = Cam("A");
    rec.SetRecordMode(0);
    auto cam = Loaded(rec);
    cam->Start(255);
    EXPECT_EQ(cam->EffectiveMode(), 255);
    cam->Start(2);  // running: keeps its mode
    EXPECT_EQ(cam->EffectiveMode(), 255);
    EXPECT_EQ(log.created, 1);
    cam->Start(1);  // the record's mode, still no second thread
    EXPECT_EQ(cam->EffectiveMode(), 0);
    EXPECT_EQ(log.created, 1);
    // A running camera re-announces that it has started, and nothing more.
    EXPECT_EQ(host.Codes(), (std::vector<int>{4, 4, 4}));
    cam->Stop();
    cam->Start(2);  // stopped: the record's mode
    EXPECT_EQ(cam->EffectiveMode(), 0);
}

TEST_F(TwebcamTest, PreAlarmBufferFollowsTheMode) {
    // Mode 254 has a buffer even with zero pre-alarm seconds, mode 253 only with a time above
    // zero, and modes 0 and 255 have none whatever the time is.
    const struct {
        int mode;
        int pre_alarm;
        bool buffer;
    } cases[] = {{254, 0, true}, {254, 5, true}, {253, 0, false},
                 {253, 5, true}, {0, 5, false},  {255, 5, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << "/" << c.pre_alarm);
        twebcamsettings rec = Cam("A");
        rec.SetPreAlarmSeconds(static_cast<std::uint16_t>(c.pre_alarm));
        auto cam = Loaded(rec);
        cam->Start(c.mode);
        ASSERT_EQ(cam->Prebuffer() != nullptr, c.buffer);
        if (c.buffer) {
            EXPECT_EQ(cam->Prebuffer()->MaxAge(), c.pre_alarm);
        }
    }
}

// Start on a disabled camera returns quietly, with no exception, thread or status. Disabling a
// running camera must end its thread as well as store the flag, so both the log and the file are
// checked.
TEST_F(TwebcamTest, DisabledCameraNeverStarts) {
    twebcamsettings rec = Cam("A");
    rec.SetEnabled(false);
    WriteRecords(base / "webcams.def", {rec});
    auto cam = Loaded(rec);
    cam->Start(1);
    EXPECT_FALSE(cam->Running);
    EXPECT_EQ(log.created, 0);
    EXPECT_TRUE(host.statuses.empty());

    cam->SetEnabled(true);
    EXPECT_TRUE(WebcamsDef::InFolder(base).Read(0)->Enabled());
    cam->Start(1);
    EXPECT_TRUE(cam->Running);
    cam->SetEnabled(false);  // stops first, then saves
    EXPECT_FALSE(cam->Running);
    EXPECT_EQ(log.freed_unjoined, 0);
    EXPECT_EQ(log.alive["acq"], 0);
    EXPECT_FALSE(WebcamsDef::InFolder(base).Read(0)->Enabled());
}

// ---- Port mode ----------------------------------------------------------------------------

TEST_F(TwebcamTest, PortModeAlarmRecordingKeepsOneThreadAndEndsIt) {
    twebcamsettings rec = Cam("A");
    rec.SetPortMode(1);
    rec.SetMonitorWithoutMotion(true);
    rec.SetPostAlarmSeconds(10);
    // Declared outside the inner block so that it outlives the camera, which reaches it through
    // the context's pointer and may still do so while being destroyed.
    FakeAlarms alarms;
    host.context.AlarmManager = &alarms;
    {
        auto cam = Loaded(rec, 4);
        cam->Start(254);
        EXPECT_TRUE(cam->Running);
        EXPECT_EQ(log.alive["preview"], 1);  // preview only: the listener waits for motion
        EXPECT_EQ(log.alive["acq"], 0);

        cam->StartAlarmRecording();
        cam->StartAlarmRecording();  // already recording: nothing
        EXPECT_TRUE(cam->AlarmRecording);
        EXPECT_EQ(log.alive["alarm"], 1);
        // One entry with the camera's index 4: the second StartAlarmRecording neither made a
        // thread nor raised another alarm.
        EXPECT_EQ(alarms.motion, std::vector<int>{4});
        EXPECT_GT(cam->LastMotionTime.load(), 0);

        cam->StartPostAlarmTimer();
        EXPECT_TRUE(cam->PostAlarmTimer().isActive());
        EXPECT_EQ(cam->PostAlarmTimer().interval(), 10000);
        // Calls the handler directly instead of waiting the ten seconds. Running stays true
        // afterwards, since only the alarm recording ends and the preview goes on.
        cam->PostAlarmTimerFired();  // the window closes and so does the alarm recording
        EXPECT_FALSE(cam->AlarmRecording);
        EXPECT_EQ(log.alive["alarm"], 0);
        EXPECT_TRUE(cam->Running);

        // Left running on purpose: leaving the block then destroys a camera with both a preview
        // and an alarm thread, and the checks below need both to be stopped, joined and freed.
        cam->StartAlarmRecording();  // the next alarm
        EXPECT_EQ(log.alive["alarm"], 1);
    }
    EXPECT_EQ(log.max_acquisition_alive, 1);
    EXPECT_EQ(log.max_preview_alive, 1);
    EXPECT_EQ(log.freed_unjoined, 0);
    for (const auto& [kind, n] : log.alive) EXPECT_EQ(n, 0) << kind;
    for (const auto& e : log.events) EXPECT_EQ(e.find("join-without-stop"), std::string::npos);
}

// ---- Status and the no-connection alarm -------------------------------------------------

TEST_F(TwebcamTest, StatusEventsOnlyOnChanges) {
    auto cam = Loaded(Cam("A"));
    cam->Start(1);
    cam->SetConnectionLost(true);
    cam->SetConnectionLost(true);
    cam->SetConnectionLost(false);
    cam->SetConnectionLost(false);
    cam->Stop();
    cam->Stop();
    // Each repeated call adds nothing: of four SetConnectionLost calls only the first loss (8) and
    // the first return (9) are reported, and the second Stop sends no further 6.
    EXPECT_EQ(host.Codes(), (std::vector<int>{4, 8, 9, 6}));
    EXPECT_EQ(cam->Status.load(), 6);
    // 8 and 9 went through the acquisition thread's own status report.
    EXPECT_NE(std::find(log.events.begin(), log.events.end(), "acq1:status8"), log.events.end());

    // Without a thread the camera reports itself.
    cam->SetConnectionLost(true);
    EXPECT_EQ(host.Codes().back(), 8);
    EXPECT_FALSE(cam->NoConnectionTimer().isActive());  // not running: no alarm timer
}

TEST_F(TwebcamTest, NoConnectionTimerRaisesTheAlarm) {
    FakeAlarms alarms;
    host.context.AlarmManager = &alarms;
    auto cam = Loaded(Cam("A"), 3);
    // Shortens the timer to 20 ms before the start so that the test can wait for the real firing.
    cam->NoConnectionTimer().setInterval(20);
    cam->Start(1);
    cam->SetConnectionLost(true);
    EXPECT_TRUE(cam->NoConnectionTimer().isActive());
    ASSERT_TRUE(WaitFor([&] { return !alarms.lost.empty(); }));
    EXPECT_EQ(alarms.lost, std::vector<int>{3});
    EXPECT_FALSE(cam->NoConnectionTimer().isActive());
    // The first 8 reports the loss itself and the second comes when the timer fires, so a host
    // sees the status again along with the alarm.
    EXPECT_EQ(host.Codes(), (std::vector<int>{4, 8, 8}));

    // Back before the timer ran out: no alarm.
    cam->SetConnectionLost(false);
    cam->SetConnectionLost(true);
    cam->SetConnectionLost(false);
    EXPECT_FALSE(cam->NoConnectionTimer().isActive());
    // Imitates a timer event that arrives after the connection is back: the handler must look at
    // the present state and raise nothing, so the count stays at one.
    cam->NoConnectionTimerFired();
    EXPECT_EQ(alarms.lost.size(), 1u);

    // Without an alarm manager nothing is raised, and nothing breaks.
    host.context.AlarmManager = nullptr;
    cam->SetConnectionLost(true);
    cam->NoConnectionTimerFired();
    EXPECT_EQ(host.Codes().back(), 8);
}

// ---- Recording window -----------------------------------------------------------------------

TEST_F(TwebcamTest, RecordingWindowFollowsMotionAndPostAlarmTime) {
    twebcamsettings rec = Cam("A");
    rec.SetPostAlarmSeconds(3);
    auto cam = Loaded(rec);
    cam->Start(254);
    EXPECT_FALSE(cam->ShouldRecordFrame());
    // Holding opens the window with no time limit; only StartPostAlarmTimer begins the countdown
    // that closes it. In mode 254 this window decides whether a frame is recorded.
    cam->HoldRecording();
    EXPECT_TRUE(cam->ShouldRecordFrame());
    cam->StartPostAlarmTimer();
    EXPECT_TRUE(cam->PostAlarmTimer().isActive());
    EXPECT_TRUE(cam->ShouldRecordFrame());
    cam->HoldRecording();  // motion again: the post-alarm time starts over later
    EXPECT_FALSE(cam->PostAlarmTimer().isActive());
    // Replaces the three seconds with 10 ms, then waits for the real timer to close the window
    // through the event loop.
    cam->PostAlarmTimer().setInterval(10);
    cam->PostAlarmTimer().start();
    ASSERT_TRUE(WaitFor([&] { return !cam->RecordingWindowOpen(); }));
    EXPECT_FALSE(cam->ShouldRecordFrame());

    // Without a post-alarm time the window closes at once.
    rec.SetPostAlarmSeconds(0);
    cam->ReplaceSettings(rec);
    cam->HoldRecording();
    cam->StartPostAlarmTimer();
    EXPECT_FALSE(cam->RecordingWindowOpen());
    EXPECT_FALSE(cam->PostAlarmTimer().isActive());
}

// ---- Threads and snapshots ----------------------------------------------------------------

TEST_F(TwebcamTest, CameraThreadsReadWholeSnapshots) {
    twebcamsettings first = Cam("A");
    first.SetMotionSettings({1, 1, 0});
    WriteRecords(base / "webcams.def", {first});
    auto cam = Loaded(first);
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    // No ASSERT may stand between here and the join: an early return would destroy a joinable
    // std::thread, which ends the whole program.
    std::thread reader([&] {
        while (!stop) {
            const auto s = cam->Settings();
            // The reader may run before the first replacement, so the default settings must hold
            // equal values here as well.
            if (s->PostAlarmSeconds() != s->FramePause()) ++torn;
            const std::string cookie = cam->SessionCookie();
            // A cookie is one letter repeated, so two different letters in it mean that parts of
            // two cookies were mixed.
            if (!cookie.empty() && cookie != std::string(cookie.size(), cookie[0])) ++torn;
            const auto m = cam->MotionSettings();
            if (m->Values().CellSize() != m->Values().Threshold()) ++torn;
        }
    });
    for (int v = 1; v < 300; ++v) {
        twebcamsettings rec = *cam->Settings();
        rec.SetPostAlarmSeconds(v);
        rec.SetFramePause(v);
        // The values run from 1 to 20 and avoid 0, because a threshold of 0 is replaced by the
        // default and would no longer match the cell size. For v = 20 both are 1.
        rec.SetMotionSettings({v % 20 + 1, v % 20 + 1, 0});
        cam->ReplaceSettings(rec);
        // Length and letter both change: v = 30 gives 52 times 'e'. The varying length makes the
        // string change size as well as content while the reader copies it.
        cam->SetSessionCookie(std::string(50 + v % 7, static_cast<char>('a' + v % 26)));
    }
    stop = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
}

TEST_F(TwebcamTest, MotionSettingsTakeTheCameraValuesOverTheDefaults) {
    host.context.Extra1.SetMotionMinBrightness(9);
    twebcamsettings rec = Cam("A");
    // Cell size and sensitivity are set, while the threshold of 0 means "not set" and must come
    // out as the default. The minimum brightness is taken from the shared context, not from the
    // record.
    rec.SetMotionSettings({4, 0, 20});
    rec.SetUseMask(true);
    auto cam = Loaded(rec);
    auto m = cam->MotionSettings();
    EXPECT_EQ(m->CellSize(), 4);
    EXPECT_EQ(m->Threshold(), vdl::analysis::tmotionsettingsrec::kDefaultThreshold);
    EXPECT_EQ(m->Sensitivity(), 20);
    EXPECT_EQ(m->MinBrightness(), 9);
    EXPECT_EQ(m->Mask(), nullptr);  // bitmaps are loaded at start

    cam->Start(1);
    m = cam->MotionSettings();
    ASSERT_NE(m->Mask(), nullptr);
    EXPECT_TRUE(m->UseMask());
    // The motion settings point at the very bitmap the camera holds, not at a copy of it.
    EXPECT_EQ(m->Mask(), cam->MaskBitmap().get());

    host.context.Extra1.SetMotionMinBrightness(0);
    // A change in the shared context reaches the camera only through this refresh. The context's 0
    // counts as not set and gives 6.
    cam->RefreshMotionSettings();
    EXPECT_EQ(cam->MotionSettings()->MinBrightness(), 6);
}

// ---- Mask and tripwire --------------------------------------------------------------------

TEST_F(TwebcamTest, MaskAndTripwireBitmaps) {
    twebcamsettings rec = Cam("A");
    rec.SetUseMask(true);
    rec.SetTripwireAsMotion(true);
    rec.SetTurn(true);
    auto cam = Loaded(rec);

    // Missing files: blank 320 x 240 bitmaps.
    cam->Start(1);
    ASSERT_NE(cam->MaskBitmap(), nullptr);
    EXPECT_EQ(cam->MaskBitmap()->size(), QSize(320, 240));
    ASSERT_NE(cam->TripwireBitmap(), nullptr);

    // A mask with its top-left corner red comes back turned: the corner is bottom right.
    QImage mask(320, 240, QImage::Format_BGR888);
    mask.fill(Qt::white);
    // A half turn takes (x, y) to (319 - x, 239 - y), so the red pixel at (0, 0) ends up at (319,
    // 239).
    mask.setPixelColor(0, 0, Qt::red);
    vdl::platform::WriteBmpFile(base / "A" / "mask.bmp", mask);
    // A damaged tripwire leaves none.
    WriteBytes(base / "A" / "tripwire.bmp", {'B', 'M', 1, 2, 3});
    // Holds the blank mask from the start, as a camera thread would while working on a frame.
    // LoadMask must put a new bitmap in place and not draw into this one.
    auto before = cam->MaskBitmap();
    cam->LoadMask();
    cam->LoadTripwire();
    EXPECT_EQ(cam->MaskBitmap()->pixelColor(319, 239), QColor(Qt::red));
    EXPECT_EQ(cam->TripwireBitmap(), nullptr);
    EXPECT_EQ(cam->MotionSettings()->Tripwire(), nullptr);
    // The snapshot a camera thread still holds stays as it was.
    EXPECT_EQ(before->pixelColor(319, 239), QColor(Qt::white));

    // Without the flags, a start leaves no bitmaps.
    cam->Stop();
    rec.SetUseMask(false);
    rec.SetTripwireAsMotion(false);
    cam->ReplaceSettings(rec);
    cam->Start(1);
    EXPECT_EQ(cam->MaskBitmap(), nullptr);
    EXPECT_EQ(cam->TripwireBitmap(), nullptr);
}

// ---- Current picture ----------------------------------------------------------------------

TEST_F(TwebcamTest, CurrentImageFromTheLastFrame) {
    twebcamsettings rec = Cam("A");
    auto cam = Loaded(rec);
    const QImage picture = TwoColour(64, 48);
    cam->SetLastFrame(std::make_shared<const std::vector<std::uint8_t>>(Jpeg(picture)));
    // A leftover value, so that the check below shows the name being cleared when the picture
    // comes from memory and not from a file.
    std::string name = "stale";
    auto image = cam->CurrentImage(&name);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(64, 48));
    EXPECT_TRUE(Reddish(image->pixelColor(2, 24)));
    EXPECT_EQ(name, "");

    // Turned camera: the picture comes out turned.
    rec.SetTurn(true);
    cam->ReplaceSettings(rec);
    image = cam->CurrentImage();
    ASSERT_TRUE(image);
    // The same point that was red before: after the half turn (2, 24) shows what was at (61, 23),
    // which lies in the blue half.
    EXPECT_TRUE(Bluish(image->pixelColor(2, 24)));

    // A bitmap source's frame is a BMP file.
    cam->SetLastFrame(std::make_shared<const std::vector<std::uint8_t>>(
        vdl::platform::WriteBmp(TwoColour(40, 30))));
    image = cam->CurrentImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(40, 30));

    // Blanked: nothing is given out.
    cam->Blanked = true;
    // The frame is still held while blanked, but no picture may be given out, neither from memory
    // nor from a file.
    EXPECT_FALSE(cam->CurrentImage());
    cam->Blanked = false;

    // A damaged frame is dropped.
    cam->SetLastFrame(std::make_shared<const std::vector<std::uint8_t>>(4, 0xFF));
    EXPECT_FALSE(cam->CurrentImage());
    // The unreadable frame is removed from the camera, so later calls do not try to decode it
    // again.
    EXPECT_FALSE(cam->HasFrame());
}

TEST_F(TwebcamTest, CurrentImageFromTheLastPictureFile) {
    auto cam = Loaded(Cam("A"));
    const fs::path lastpic = base / "A" / "lastpic.jpg";
    std::string name;
    EXPECT_FALSE(cam->CurrentImage(&name));  // nothing at all
    EXPECT_EQ(name, "");

    WriteBytes(lastpic, Jpeg(TwoColour(32, 24)));
    auto image = cam->CurrentImage(&name);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(32, 24));
    // The name is filled in only when the picture came from the file, which lets the caller tell
    // the two sources apart.
    EXPECT_EQ(name, lastpic.string());

    WriteBytes(lastpic, {0xFF, 0xD8, 0xFF, 0xE0, 0, 0});
    EXPECT_FALSE(cam->CurrentImage(&name));
    EXPECT_EQ(name, "");
    // A last picture that cannot be decoded is deleted and its name is not returned, so it will
    // not be tried again at the next call.
    EXPECT_FALSE(fs::exists(lastpic));
}

// ---- Others ---------------------------------------------------------------------------

TEST_F(TwebcamTest, MakerFamilyIsKeptInTheCameraOnly) {
    WriteRecords(base / "webcams.def", {Cam("A")});
    // The list is in lower case while the record says "Panasonic WV-NS202", so the match must
    // ignore case. It is found at position 1, where ptz is true.
    host.models = {"axis 2100", "panasonic wv-ns202"};
    host.ptz = {false, true};
    twebcamsettings rec = Cam("A");
    rec.SetModelName("Panasonic WV-NS202");
    auto cam = Loaded(rec);
    EXPECT_EQ(cam->MakerFamily(), 4);
    EXPECT_EQ(cam->Settings()->ClickStyle(), 4);
    // The family goes into the settings in memory only: the file keeps its 0 even though the
    // camera reports 4.
    EXPECT_EQ(WebcamsDef::InFolder(base).Read(0)->ClickStyle(), 0);
}

TEST_F(TwebcamTest, KickSweepResumesOnlyParkedThreads) {
    auto cam = Loaded(Cam("A"));
    cam->Start(1);
    cam->ResumeSuspendedThreads();
    last_thread->suspended = true;
    cam->ResumeSuspendedThreads();
    // Only the second sweep counts: in the first the thread was not parked, so it must not be
    // resumed.
    EXPECT_EQ(std::count(log.events.begin(), log.events.end(), "acq1:resume"), 1);
}

TEST_F(TwebcamTest, UrlsComeFromTheCurrentSettings) {
    twebcamsettings rec = Cam("A");
    rec.SetAddress("10.0.0.5");
    // The "$$" in the path is replaced by the login user when the URL is built, giving "u=bob".
    rec.SetSnapshotPath("snap.jpg?u=$$");
    rec.SetLoginUser("bob");
    auto cam = Loaded(rec);
    EXPECT_EQ(cam->SnapshotUrl(), "http://10.0.0.5/snap.jpg?u=bob");
    rec.SetAddress("10.0.0.6");
    // The second URL must show the new address, so it cannot have been kept from the first call.
    cam->ReplaceSettings(rec);
    EXPECT_EQ(cam->SnapshotUrl(), "http://10.0.0.6/snap.jpg?u=bob");
}

}  // namespace
