/*
 * Keeps the cameras in index order with a thumbnail entry for each, and starts, stops, restarts,
 * loads and deletes them. Callers name a camera by a number from 1, while the tables and the frame
 * and status events use an index from 0. Deleting a camera only empties its slot, so the loops
 * here must expect null cameras; Clear removes the slots themselves. Deletes also rewrite the
 * stored definitions and give the remaining cameras their new record numbers. Much of the work on
 * a single camera runs inside Swallow, so that one failure does not stop the others.
 */
#include "engine/manager/twebcammanager.h"

#include <sys/stat.h>

#include <exception>
#include <system_error>
#include <unordered_set>
#include <utility>

#include "engine/camera/camerafolders.h"
#include "engine/camera/connectiontypes.h"
#include "engine/camera/findlastpicture.h"
#include "engine/camera/recordingwindow.h"
#include "engine/manager/managerfiles.h"
#include "engine/helpers/pictures.h"
#include "engine/manager/statusbitmaps.h"
#include "engine/manager/thumbnails.h"
#include "engine/manager/webcamsdef.h"
#include "platform/datetime.h"
#include "platform/error.h"
#include "platform/guard.h"
#include "platform/home.h"

namespace vdl::engine {

namespace fs = std::filesystem;
using vdl::platform::VdlError;

namespace {

constexpr std::string_view kHeaderFileName = "header.txt";

ProxySettings ProxyFrom(const textra1rec& extra1, const tconfigrec& config) {
    ProxySettings p;
    p.server = config.ProxyServer();
    // The setting alone is not enough: without a server name the proxy stays off.
    p.on = config.UseProxy() && !p.server.empty();
    p.port = config.ProxyPort();
    p.user = extra1.ProxyUser();
    p.password = extra1.ProxyPassword();
    return p;
}

// Drops every exception, for steps whose failure must not end the loop or the destructor around
// them.
template <typename F>
void Swallow(F&& f) {
    try {
        f();
    } catch (...) {
    }
}

// The modification time of a file as a stored date-time; 0 when it cannot be read.
double FileTime(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return 0;
    const auto t = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(st.st_mtim.tv_sec) +
            std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
    return vdl::platform::ToDateTime(t);
}

// Holds the resumes back while a start-all or stop-all runs, and on every way out lets them
// go on again with a kick of their own: threads that parked meanwhile (their request served
// while resumes were held back) would otherwise wait for a kick that nobody posts.
class FlagDown {
  public:
    FlagDown(std::atomic<bool>& flag, KickRequest& kick) : flag_(flag), kick_(kick) {
        flag_ = false;
        kick_.Hold();
    }
    ~FlagDown() {
        // Raised before Release, so whoever answers the kick finds resumes allowed again. It is
        // set to true and not to its earlier value, so two of these must not be nested.
        flag_ = true;
        kick_.Release();
    }
    FlagDown(const FlagDown&) = delete;
    FlagDown& operator=(const FlagDown&) = delete;

  private:
    std::atomic<bool>& flag_;
    KickRequest& kick_;
};

}  // namespace

// Loads no cameras; LoadCameras or SetBaseFolder does that. The model table starts as a snapshot
// of models_, so the model look-ups have one before any definitions are loaded.
twebcammanager::twebcammanager(tmaincontext& context, std::string base_folder,
                               const textra1rec& extra1, const tconfigrec& config,
                               AcquisitionThreadFactory factory, vdl::platform::Clock& clock)
    : context_(context),
      factory_(std::move(factory)),
      clock_(clock),
      base_folder_(WithTrailingSlash(base_folder)),
      online_bitmap_(MakeOnlineBitmap()),
      offline_bitmap_(MakeOfflineBitmap()),
      proxy_(ProxyFrom(extra1, config)),
      model_table_(models_.Snapshot()) {}

twebcammanager::~twebcammanager() {
    // An exception leaving a destructor would end the program.
    Swallow([this] { Clear(); });
}

void twebcammanager::SetProxy(const textra1rec& extra1, const tconfigrec& config) {
    proxy_.Set(ProxyFrom(extra1, config));
}

// ---- Camera access ------------------------------------------------------------------------

twebcam* twebcammanager::CameraAt(int index) const {
    // A bad index and an empty slot both give nullptr here, whereas cameras_.Get throws for an
    // index out of range.
    if (index < 0 || index >= cameras_.Count()) return nullptr;
    return cameras_.Get(index);
}

// Number 0 becomes index -1 and so gives nullptr.
twebcam* twebcammanager::CameraByIndex(int number) const {
    return CameraAt(number - 1);
}

twebcam& twebcammanager::CheckedCamera(int number) const {
    twebcam* camera = CameraByIndex(number);
    if (!camera) throw VdlError(std::string(kCameraOutOfRange));
    return *camera;
}

int twebcammanager::RunningCount() const {
    int running = 0;
    for (int i = 0; i < Count(); ++i) {
        if (const twebcam* camera = CameraAt(i); camera && camera->Running) ++running;
    }
    return running;
}

// Gives a number from 1, not an index; when two cameras share the name, the first one wins.
int twebcammanager::IndexOfName(std::string_view name) const {
    for (int i = 0; i < Count(); ++i) {
        if (const twebcam* camera = CameraAt(i); camera && camera->Settings()->Name() == name)
            return i + 1;
    }
    return -1;
}

void twebcammanager::StartCamera(int number, int mode) {
    CheckedCamera(number).Start(mode);
}

void twebcammanager::StopCamera(int number) {
    twebcam& camera = CheckedCamera(number);
    // An unknown number still throws from CheckedCamera; only a failure of Stop itself is dropped.
    Swallow([&] { camera.Stop(); });
}

void twebcammanager::StartAll() {
    FlagDown no_resume(resume_allowed_, context_.Kick);
    // An empty slot makes StartCamera throw, which Swallow turns into a skip.
    for (int n = 1; n <= Count(); ++n) Swallow([&] { StartCamera(n, kStartModeKeep); });
}

void twebcammanager::StopAll() {
    FlagDown no_resume(resume_allowed_, context_.Kick);
    for (int n = 1; n <= Count(); ++n) Swallow([&] { StopCamera(n); });
}

void twebcammanager::StartMarked() {
    for (int n = 1; n <= Count(); ++n) {
        if (const twebcam* camera = CameraByIndex(n); camera && camera->Marked)
            Swallow([&] { StartCamera(n, kStartModeKeep); });
    }
}

void twebcammanager::StopMarked() {
    for (int n = 1; n <= Count(); ++n) {
        if (const twebcam* camera = CameraByIndex(n); camera && camera->Marked)
            Swallow([&] { StopCamera(n); });
    }
}

void twebcammanager::MarkCamera(int number) {
    if (twebcam* camera = CameraByIndex(number)) camera->Marked = true;
}

void twebcammanager::UnmarkAll() {
    for (int i = 0; i < Count(); ++i) {
        if (twebcam* camera = CameraAt(i)) camera->Marked = false;
    }
}

// ---- Sweeps ---------------------------------------------------------------------------------

void twebcammanager::RestartCamera(twebcam& camera) {
    // Read before Stop, so the restart uses the mode of the camera as it was running.
    const int mode = camera.EffectiveMode();
    camera.Stop();
    camera.Start(mode);
}

void twebcammanager::RestartStaleCameras() {
    for (int i = 0; i < Count(); ++i) {
        // Tested before each camera, so a shutdown need not wait for the whole sweep.
        if (context_.Stopping) return;
        twebcam* camera = CameraAt(i);
        if (!camera) continue;
        Swallow([&] {
            // Taken anew for each camera, because restarting the ones before it may have used up
            // time.
            const double now = vdl::platform::ToDateTime(clock_.Now());
            if (camera->Running && now - camera->LastFrameTime.load() > kStaleDays)
                RestartCamera(*camera);
        });
    }
}

void twebcammanager::RestartSilentCameras() {
    for (int i = 0; i < Count(); ++i) {
        if (context_.Stopping) return;
        twebcam* camera = CameraAt(i);
        if (!camera) continue;
        Swallow([&] {
            if (camera->Running && !camera->Alive) RestartCamera(*camera);
        });
        // Cleared in every case: the next sweep restarts only a thread that has stayed silent
        // for one whole sweep interval.
        camera->Alive = false;
    }
}

void twebcammanager::ResumeSuspendedThreads() {
    // FlagDown lowers this flag during StartAll and StopAll; the Release at its end makes up for a
    // call turned away here.
    if (!resume_allowed_) return;
    for (int i = 0; i < Count(); ++i) {
        twebcam* camera = CameraAt(i);
        if (!camera || !camera->Running) continue;
        if (camera->Settings()->ConnectionType() == kSelfPacedConnectionType) continue;
        Swallow([&] { camera->ResumeSuspendedThreads(); });
    }
}

// ---- Models ---------------------------------------------------------------------------------

void twebcammanager::LoadCameraDefinitions() {
    LoadCameraDefinitions(vdl::platform::ProgramFolder());
}

void twebcammanager::LoadCameraDefinitions(const fs::path& folder) {
    try {
        // One damaged model file costs only that model: the others and the start go on.
        models_.Load(folder,
                     [this](const std::string& message) { context_.ErrorLog.Add(message); });
    } catch (...) {
        // Refreshed on failure too, so the look-ups match whatever models_ holds when the
        // exception goes on to the caller.
        model_table_ = models_.Snapshot();
        throw;
    }
    model_table_ = models_.Snapshot();
}

// The names belong to the current table, which the next LoadCameraDefinitions replaces, so do not
// keep the span across a reload.
std::span<const std::string> twebcammanager::ModelNamesLower() const {
    return model_table_->Names();
}

bool twebcammanager::ModelHasPtz(std::size_t i) const {
    return model_table_->HasPtz(i);
}

// ---- Loading ------------------------------------------------------------------------------

void twebcammanager::LoadCameras() {
    // Clearing comes before the look for the file, so a folder without definitions leaves an empty
    // list.
    Clear();
    const WebcamsDef def = WebcamsDef::InFolder(base_folder_);
    if (!def.Exists()) return;

    if (view_) view_->ShowLoadingProgress(0, 100);
    try {
        const std::vector<StoredCameraRecord> records = def.LoadCameras();
        const int total = static_cast<int>(def.Count());
        for (const StoredCameraRecord& record : records) {
            if (view_) view_->ShowLoadingProgress(Count(), total);
            const int index = Count();
            // The entry goes in before its camera, because FrameArrived uses thumbnails_ without a
            // range check once CameraAt finds a camera.
            thumbnails_.push_back(Thumbnail{BlankThumbnail(ThumbnailSize()), std::nullopt});
            try {
                cameras_.Add(twebcam::CreateFromRecord(*this, factory_, record.settings, index,
                                                       record.record_number, base_folder_, clock_));
            } catch (...) {
                // Takes the entry back so both tables stay equally long; the rethrow then ends the
                // loop in the outer catch.
                thumbnails_.pop_back();
                throw;
            }
            // Swallowed by itself: an old picture that cannot be read must not end the loading.
            Swallow([&] { LoadLastPicture(*CameraAt(index), index); });
        }
    } catch (...) {
        // A record that cannot become a camera ends the loading; the cameras made so far stay.
        context_.ErrorLog.Add(vdl::platform::CurrentErrorMessage());
    }
    // Reached after a failed load as well, so the loading window does not stay up.
    if (view_) {
        view_->HideLoading();
        view_->RepaintGrid();
    }
}

// Gives a freshly loaded camera its newest stored picture and that picture's time. With no picture
// found, the header file is removed and the blank thumbnail stays.
void twebcammanager::LoadLastPicture(twebcam& camera, int index) {
    // A name that is not one plain folder name would lead the look-up and the header delete
    // outside the camera's folder.
    if (!IsSafeCameraName(camera.Settings()->Name())) return;
    const std::string folder = camera.CameraFolder();
    QImage picture;
    const std::string name = FindLastPicture(folder, &picture);
    if (name.empty()) {
        std::error_code ec;
        fs::remove(fs::path(camera.RecordFolder()) / kHeaderFileName, ec);
        return;
    }
    double time = TimeFromFileName(name);
    // A name without a valid stamp falls back on the file's modification time; if that cannot be
    // read either, the time stays 0.
    if (time == 0) time = FileTime(fs::path(folder) / name);
    camera.LastFrameTime = time;
    thumbnails_[static_cast<std::size_t>(index)].picture =
        StretchThumbnail(picture, ThumbnailSize());
}

void twebcammanager::SetBaseFolder(std::string folder) {
    // The old cameras end while base_folder_ still names their own folder. LoadCameras clears
    // again but finds nothing left.
    Clear();
    base_folder_ = WithTrailingSlash(folder);
    LoadCameras();
}

void twebcammanager::DestroyCamera(int index) {
    // Out of its slot first: events its threads hand over while they are joined find no
    // camera there.
    std::unique_ptr<twebcam> camera = cameras_.Take(index);
    // Replaced by an empty entry and not erased, so the other cameras keep their indexes. Its null
    // picture makes ThumbnailBitmap return nullopt.
    thumbnails_[static_cast<std::size_t>(index)] = Thumbnail{};
    if (camera) {
        // Its threads end with it; alarm actions still sending its pictures end first.
        if (CameraAlarms* alarms = context_.AlarmManager) alarms->CameraGoing(*camera);
    }
    camera.reset();
}

void twebcammanager::Clear() {
    // Stops are tried on all cameras before the first is destroyed, so the others are not left
    // running while one joins its threads.
    StopAll();
    for (int i = Count() - 1; i >= 0; --i) DestroyCamera(i);
    // Only now that no camera is left can the tables change shape.
    cameras_.Clear();
    thumbnails_.clear();
}

twebcamsettings twebcammanager::DefaultSettings() const {
    const int n = FirstFreeCameraNumber(Count(), base_folder_);
    return twebcamsettings::DefaultSettings("Cam" + CamNumberText(n));
}

int twebcammanager::AddCamera(const twebcamsettings& record) {
    const int index = Count();
    // Made before either table grows, so a failure here leaves both as they were.
    std::unique_ptr<twebcam> camera =
        twebcam::CreateNew(*this, factory_, index, base_folder_, record, clock_);
    thumbnails_.push_back(Thumbnail{BlankThumbnail(ThumbnailSize()), std::nullopt});
    cameras_.Add(std::move(camera));
    // The new camera is the last one, so the count is also its number.
    return Count();
}

// ---- Deletes -------------------------------------------------------------------------------

bool twebcammanager::Rewrite(const KeepRecord& keep) {
    const RewriteResult result = RewriteWebcamsDef(base_folder_, keep);
    // No file means no records to drop or renumber, which is not an error.
    if (result.missing) return false;
    if (!result.ok) throw VdlError(result.error);
    for (int i = 0; i < Count(); ++i) {
        twebcam* camera = CameraAt(i);
        if (!camera || camera->RecordNumber() < 0) continue;
        const auto old = static_cast<std::size_t>(camera->RecordNumber());
        // The table is indexed by the old number: a camera that had record 2 takes new_numbers[2].
        // A number past its end becomes -1, which the code here treats as having no record.
        camera->SetRecordNumber(old < result.new_numbers.size() ? result.new_numbers[old] : -1);
    }
    return true;
}

bool twebcammanager::DeleteCamera(int number) {
    twebcam* camera = CameraByIndex(number);
    if (!camera) return false;
    const std::int64_t record = camera->RecordNumber();
    // Written before the camera is destroyed: if the rewrite throws, the camera is still in its
    // slot. A missing file is accepted, and the camera goes all the same.
    Rewrite([record](std::int64_t n, const twebcamsettings&) { return n != record; });
    DestroyCamera(number - 1);
    return true;
}

void twebcammanager::DeleteDisabledCameras() {
    // Unlike DeleteCamera, this leaves the loaded cameras alone when there is no file.
    if (!WebcamsDef::InFolder(base_folder_).Exists()) return;
    Rewrite([](std::int64_t, const twebcamsettings& r) { return r.Enabled(); });
    for (int i = 0; i < Count(); ++i) {
        if (const twebcam* camera = CameraAt(i); camera && !camera->Settings()->Enabled())
            DestroyCamera(i);
    }
}

void twebcammanager::DeleteMarkedCameras() {
    // By record, not by name: an unmarked camera of the same name keeps its record.
    std::unordered_set<std::int64_t> records;
    // Indexes gathered now stay right through the loop at the end, since DestroyCamera empties
    // slots without moving the others.
    std::vector<int> marked;
    for (int i = 0; i < Count(); ++i) {
        const twebcam* camera = CameraAt(i);
        if (!camera || !camera->Marked) continue;
        marked.push_back(i);
        if (camera->RecordNumber() >= 0) records.insert(camera->RecordNumber());
    }
    if (marked.empty()) return;
    Rewrite([&](std::int64_t n, const twebcamsettings&) { return !records.contains(n); });
    for (int i : marked) DestroyCamera(i);
}

// Drops every record of that name from the file only; loaded cameras stay in their slots.
void twebcammanager::DeleteRecordByName(std::string_view name) {
    const std::string wanted(name);
    Rewrite([&](std::int64_t, const twebcamsettings& r) { return r.Name() != wanted; });
}

// ---- Grid and thumbnails ---------------------------------------------------------------

void twebcammanager::ClearGridOrder() {
    for (int i = 0; i < Count(); ++i) {
        if (twebcam* camera = CameraAt(i)) {
            camera->GridPosition = -1;
            camera->GridReverse = -1;
        }
    }
}

// Links camera and cell both ways. Putting camera 3 in cell 0 sets GridPosition 0 on camera 3 and
// GridReverse 2 on the camera at index 0, whoever that is. Older links are not undone here;
// ClearGridOrder resets them.
void twebcammanager::SetGridPosition(int number, int cell) {
    twebcam* camera = CameraByIndex(number);
    twebcam* at_cell = CameraAt(cell);
    if (!camera || !at_cell) return;
    camera->GridPosition = cell;
    at_cell->GridReverse = number - 1;
}

int twebcammanager::CameraAtGridPosition(int cell) const {
    const twebcam* camera = CameraAt(cell);
    // With GridReverse 2 this gives camera 3. A cell nobody was put in has -1 there and gives 0,
    // while a cell number without a camera gives -1.
    return camera ? camera->GridReverse + 1 : -1;
}

int twebcammanager::GridCount() const {
    int count = 0;
    for (int i = 0; i < Count(); ++i) {
        if (const twebcam* camera = CameraAt(i); camera && camera->GridPosition >= 0) ++count;
    }
    return count;
}

QSize twebcammanager::ThumbnailSize() const {
    return vdl::engine::ThumbnailSize(context_.DiskManSettings.ThumbWidth(),
                                      context_.DiskManSettings.ThumbHeight());
}

std::optional<QImage> twebcammanager::ThumbnailBitmap(int number) const {
    const twebcam* camera = CameraByIndex(number);
    if (!camera) return std::nullopt;
    const QImage& picture = thumbnails_[static_cast<std::size_t>(number - 1)].picture;
    if (picture.isNull()) return std::nullopt;
    // The turn is applied to the picture handed out; the stored thumbnail stays unturned.
    if (camera->Settings()->Turn()) return RotatePicture(picture, 1);
    return picture;
}

void twebcammanager::ClearThumbnail(int number) {
    // Called for its exception alone, before the number is used as an index.
    CheckedCamera(number);
    const int index = number - 1;
    thumbnails_[static_cast<std::size_t>(index)].picture = BlankThumbnail(ThumbnailSize());
    if (!view_) return;
    const int columns = view_->GridColumns();
    // Cells are counted row by row: with 4 columns, index 6 is column 6 % 4 = 2, row 6 / 4 = 1.
    if (columns > 0) view_->RepaintGridCell(index % columns, index / columns);
}

// ---- Events ---------------------------------------------------------------------------------

void twebcammanager::JpegFrameArrived(const CameraFrame& frame) {
    FrameArrived(frame, true);
}

void twebcammanager::BitmapFrameArrived(const CameraFrame& frame) {
    FrameArrived(frame, false);
}

void twebcammanager::FrameArrived(const CameraFrame& frame, bool jpeg) {
    twebcam* camera = CameraAt(frame.index);
    if (!camera) return;
    // The received bytes themselves become the last frame: shared, never copied or encoded.
    // A decoded frame is kept as it is; its bytes are made only when something asks.
    if (frame.decoded) {
        camera->SetLastDecoded(frame.decoded);
    } else {
        camera->SetLastFrame(frame.bytes);
    }
    // Drawing and the event are swallowed separately, so a frame whose JPEG cannot be decoded
    // still reaches OnFrame.
    if (ThumbnailsOn) Swallow([&] { DrawThumbnail(frame.index, frame, jpeg); });
    if (OnFrame) Swallow([&] { OnFrame(frame); });
}

void twebcammanager::DrawThumbnail(int index, const CameraFrame& frame, bool jpeg) {
    Thumbnail& thumb = thumbnails_[static_cast<std::size_t>(index)];
    const auto now = clock_.Monotonic();
    // drawn is empty until a live frame has been drawn, so the first one replaces the picture from
    // LoadLastPicture without waiting.
    if (thumb.drawn && now - *thumb.drawn < kThumbnailInterval) return;
    const QSize cell = ThumbnailSize();
    if (jpeg && frame.bytes && !frame.bytes->empty()) {
        const bool mono = context_.Config.MonoThumbnails() == 'Y';
        thumb.picture = JpegThumbnail(*frame.bytes, cell, mono, frame.picture);
    } else if (!frame.picture.isNull()) {
        thumb.picture = StretchThumbnail(frame.picture, cell);
    } else {
        return;
    }
    // Set only after a picture was made; a frame that throws or carries none does not use up the
    // interval.
    thumb.drawn = now;
}

void twebcammanager::CameraStatusChanged(int index, int code) {
    if (index < 0 || index >= Count()) return;
    Swallow([&] {
        // A camera being destroyed is already out of its slot; its last status still tells
        // the window that it stopped.
        if (twebcam* camera = CameraAt(index)) camera->Status = static_cast<std::uint8_t>(code);
        if (OnCameraStatus) OnCameraStatus(index, code);
    });
}

}  // namespace vdl::engine
