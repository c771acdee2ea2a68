#include "engine/camera/twebcam.h"

#include <QByteArray>
#include <array>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "analysis/motionbitmaps.h"
#include "engine/camera/cameraaddresses.h"
#include "engine/camera/camerafolders.h"
#include "engine/camera/connectiontypes.h"
#include "engine/camera/findlastpicture.h"
#include "engine/helpers/httptime.h"
#include "engine/camera/makerfamily.h"
#include "engine/helpers/pictures.h"
#include "engine/settings/tmaincontext.h"
#include "engine/manager/webcamsdef.h"
#include "engine/ptz/camerapatrol.h"
#include "engine/upload/tftpthread.h"
#include "engine/upload/tpadthread.h"
#include "platform/home.h"
#include "platform/bmpcodec.h"
#include "platform/datetime.h"
#include "platform/error.h"
#include "platform/jpeg.h"

namespace vdl::engine {

namespace fs = std::filesystem;
using vdl::platform::VdlError;

namespace {

constexpr std::string_view kFolderProblem =
    "Nauhoituskansioon pääsyssä oli ongelma, tarkista tilanne. Kansio oli";

// A frame is a BMP file for bitmap sources and JPEG bytes for everything else.
QImage DecodeFrame(const std::vector<std::uint8_t>& bytes, int scale_denom) {
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
        QImage image = vdl::platform::ReadBmp(bytes);
        if (scale_denom > 1 && !image.isNull())
            image = image.scaled(image.width() / scale_denom, image.height() / scale_denom);
        return image;
    }
    return vdl::platform::DecodeJpeg(bytes, scale_denom);
}

// Runs one step of a shut-down; a failing step must not keep the others from running.
template <typename F>
void Guarded(F&& step) {
    try {
        step();
    } catch (...) {
    }
}

}  // namespace

std::unique_ptr<twebcam> twebcam::CreateFromRecord(
    CameraHost& host, AcquisitionThreadFactory factory, const twebcamsettings& record, int index,
    std::int64_t record_number, std::string base_folder, vdl::platform::Clock& clock) {
    std::unique_ptr<twebcam> cam(new twebcam(host, std::move(factory), record, index, record_number,
                                             std::move(base_folder), clock, false));
    const SavedHeaderTimes times =
        ReadSavedHeadersFile(fs::path(cam->RecordFolder()) / "header.txt");
    cam->HeaderDate = times.header_date;
    cam->HeaderLastModified = times.header_last_modified;
    return cam;
}

std::unique_ptr<twebcam> twebcam::CreateNew(CameraHost& host, AcquisitionThreadFactory factory,
                                            int index, std::string base_folder,
                                            const twebcamsettings& record,
                                            vdl::platform::Clock& clock) {
    // A name from an operator or a remote client becomes a folder name: refuse it before
    // anything is written.
    CheckCameraName(record.Name());
    return std::unique_ptr<twebcam>(new twebcam(host, std::move(factory), record, index, -1,
                                                std::move(base_folder), clock, true));
}

twebcam::twebcam(CameraHost& host, AcquisitionThreadFactory factory, const twebcamsettings& record,
                 int index, std::int64_t record_number, std::string base_folder,
                 vdl::platform::Clock& clock, bool created_new)
    : host_(host),
      factory_(std::move(factory)),
      clock_(clock),
      base_folder_(WithTrailingSlash(base_folder)),
      index_(index),
      record_number_(record_number),
      window_(clock, record.RecordMode()) {
    if (!factory_) throw std::invalid_argument("twebcam: no acquisition thread factory");
    GridPosition = index;
    GridReverse = index;
    patrol_ = std::make_unique<CameraPatrol>(*this);
    SetSettings(record);
    if (created_new) SaveSettings();
    EnsureFolders(false);

    writer_ = std::make_unique<vdl::rec::tmjpgwriter>(clock_, [this] { return RecordFolder(); });
    encoded_writer_ = std::make_unique<vdl::rec::tmjpgwriter_ffmpeg>(
        clock_, [this] { return RecordFolder(); },
        [this]() -> QImage {
            // Only for the hour file's 70 x 55 thumbnail: a quarter-size picture is plenty.
            if (const auto decoded = LastDecoded()) return decoded->Frame().Quarter();
            const auto frame = LastFrame();
            if (!frame) return QImage();
            try {
                return DecodeFrame(*frame, 4);
            } catch (const std::exception&) {
                return QImage();
            }
        });

    post_alarm_timer_.setSingleShot(true);
    QObject::connect(&post_alarm_timer_, &QTimer::timeout, &post_alarm_timer_,
                     [this] { Guarded([this] { PostAlarmTimerFired(); }); });
    no_connection_timer_.setSingleShot(true);
    no_connection_timer_.setInterval(created_new ? kNoConnectionNewMs : kNoConnectionMs);
    QObject::connect(&no_connection_timer_, &QTimer::timeout, &no_connection_timer_,
                     [this] { Guarded([this] { NoConnectionTimerFired(); }); });
}

twebcam::~twebcam() {
    Guarded([this] { post_alarm_timer_.stop(); });
    Guarded([this] { Stop(); });
    // Stop does nothing for a stopped camera, but a port-mode alarm recording or a preview may
    // still hold a thread: no thread outlives the camera it works for.
    Guarded([this] { StopThread(preview_thread_, true); });
    Guarded([this] { StopThread(acquisition_thread_, true); });
    Guarded([this] { writer_->Close(); });
    Guarded([this] { encoded_writer_->Close(); });
    Guarded([this] { no_connection_timer_.stop(); });
}

// ---- Settings ---------------------------------------------------------------------------

std::shared_ptr<const twebcamsettings> twebcam::Settings() const {
    return settings_.load(std::memory_order_acquire);
}

void twebcam::SetSettings(const twebcamsettings& record) {
    settings_.store(std::make_shared<const twebcamsettings>(record), std::memory_order_release);
    RefreshMotionSettings();
}

std::string twebcam::CameraFolder() const {
    return vdl::engine::CameraFolder(base_folder_, *Settings());
}

std::string twebcam::RecordFolder() const {
    return vdl::engine::RecordFolder(base_folder_, *Settings());
}

bool twebcam::SaveSettings() {
    try {
        const WebcamsDef def = WebcamsDef::InFolder(base_folder_);
        auto settings = Settings();
        if (const auto real = patrol_ ? patrol_->MoveRecordMode() : std::nullopt) {
            // A patrol move's monitoring-only mode is never stored.
            auto copy = std::make_shared<twebcamsettings>(*settings);
            copy->SetRecordMode(*real);
            settings = std::move(copy);
        }
        if (record_number_ < 0) {
            // A new camera goes after the last record; it keeps that number from now on.
            const auto n = def.Append(*settings);
            if (!n) return false;
            record_number_ = *n;
            return true;
        }
        return def.Write(record_number_, *settings);
    } catch (...) {
        return false;
    }
}

void twebcam::ReplaceSettings(const twebcamsettings& record) {
    const std::string new_name = record.Name();
    CheckCameraName(new_name);
    const auto old = Settings();
    const std::string old_name = old->Name();
    if (new_name != old_name && old->DataFolder().empty() && IsSafeCameraName(old_name)) {
        // The recordings live in the camera folder: they move with the name. A failed rename
        // leaves the old folder; the new one is made at the next start.
        std::error_code ec;
        fs::rename(fs::path(base_folder_) / old_name, fs::path(base_folder_) / new_name, ec);
    }
    SetSettings(record);
    SaveSettings();
}

void twebcam::SetEnabled(bool enabled) {
    const auto current = Settings();
    if (current->Enabled() == enabled) return;
    if (!enabled) Stop();
    twebcamsettings copy = *Settings();
    copy.SetEnabled(enabled);
    SetSettings(copy);
    SaveSettings();
}

std::string twebcam::SessionCookie() const {
    std::lock_guard lock(session_mu_);
    return session_cookie_;
}

void twebcam::SetSessionCookie(std::string v) {
    std::lock_guard lock(session_mu_);
    session_cookie_ = std::move(v);
}

std::string twebcam::SessionId() const {
    std::lock_guard lock(session_mu_);
    return session_id_;
}

void twebcam::SetSessionId(std::string v) {
    std::lock_guard lock(session_mu_);
    session_id_ = std::move(v);
}

// ---- Addresses ----------------------------------------------------------------------------

std::string twebcam::SnapshotUrl() const {
    const auto s = Settings();
    return CameraAddresses(*s, clock_).SnapshotUrl();
}

std::string twebcam::MotionUrl() const {
    const auto s = Settings();
    return CameraAddresses(*s, clock_).MotionUrl();
}

std::string twebcam::WebPageUrl() const {
    const auto s = Settings();
    return CameraAddresses(*s, clock_).WebPageUrl();
}

std::string twebcam::MapPageUrl() const {
    const auto s = Settings();
    return CameraAddresses(*s, clock_).MapPageUrl();
}

std::string twebcam::ExtraFunctionUrl(int n) const {
    const auto s = Settings();
    return CameraAddresses(*s, clock_).ExtraFunctionUrl(n);
}

std::string twebcam::PresetCode(int n) const {
    const auto s = Settings();
    return CameraAddresses(*s, clock_).PresetCode(n);
}

std::string twebcam::SubstituteUrlTokens(std::string_view text) const {
    const auto s = Settings();
    return CameraAddresses(*s, clock_).SubstituteUrlTokens(text);
}

// ---- Folders and lifecycle -----------------------------------------------------------------

void twebcam::EnsureFolders(bool raise) {
    const auto s = Settings();
    if (!IsSafeCameraName(s->Name())) {
        // The name would put the camera's files outside its own folder.
        if (raise) throw VdlError(CameraNameMessage(s->Name()));
        return;
    }
    for (const std::string& folder : {RecordFolder(), CameraFolder()}) {
        std::error_code ec;
        fs::create_directory(folder, ec);
        if (raise && !fs::is_directory(folder, ec))
            throw VdlError(std::string(kFolderProblem) + " " + folder);
    }
}

void twebcam::Announce(int code) {
    Status = static_cast<std::uint8_t>(code);
    host_.CameraStatusChanged(Index(), code);
}

void twebcam::Start(int mode) {
    TripwireActive = false;
    const auto s = Settings();
    const StartPlan plan = PlanStart(*s, mode, Running.load(), EffectiveMode());
    if (!plan.enabled) return;

    // Folders first: with a name that is not one folder, the bitmaps' path would lead out of
    // the camera's own folder too.
    EnsureFolders(true);

    if (s->UseMask())
        LoadMask();
    else
        mask_.store(nullptr);
    if (s->TripwireAsMotion() || s->CountTripwire())
        LoadTripwire();
    else
        tripwire_.store(nullptr);
    RefreshMotionSettings();

    // Status 4 goes out on every start; a running camera re-announces it with its new mode.
    const bool first_start = plan.first_start;
    Announce(kStatusStarted);
    SetEffectiveMode(plan.effective_mode);
    if (!first_start) return;

    LastMotionTime = 0;
    StartTime = vdl::platform::ToDateTime(clock_.Now());
    Running = true;
    SetConnectionLost(false);

    prebuffer_.reset();
    if (plan.prebuffer) prebuffer_ = std::make_unique<tprebuffer>(s->PreAlarmSeconds(), clock_);
    // Only a camera that really starts counts: a disabled one never writes alive entries.
    trip_counter_.reset();
    if (s->CountTripwire()) {
        vdl::analysis::ttripcounter::Options o;
        o.clock = &clock_;
        o.report = [this](const std::string& m) { host_.Context().ErrorLog.Add(m); };
        trip_counter_ = std::make_unique<vdl::analysis::ttripcounter>(RecordFolder(), o);
    }
    if (plan.ftp_thread) {
        fs::path log = FtpLogFile::kFileName;
        try {
            log = vdl::platform::ProgramFolder() / FtpLogFile::kFileName;
        } catch (const std::exception&) {
            // No program folder: the log goes beside the working folder.
        }
        ftp_thread_ = std::make_unique<tFTPthread>(*this, host_.FtpLogLock(), log);
        ftp_thread_->Resume();
    }

    try {
        if (plan.port_listener) {
            port_listener_ = std::make_unique<tPADthread>(*this, s->PortModePort());
            port_listener_->Resume();
            if (plan.preview_thread && !preview_thread_)
                ReplaceThread(preview_thread_, AcquisitionRole{.preview = true});
        } else {
            ReplaceThread(acquisition_thread_, AcquisitionRole{});
        }
    } catch (...) {
        // A camera without its thread is not running: undo the start.
        Stop();
        throw;
    }
}

void twebcam::Stop() {
    Guarded([this] { patrol_->Shutdown(); });
    if (!Running) return;
    const auto s = Settings();
    // No motion text starts a recording once the camera stops.
    Guarded([this] { port_listener_.reset(); });
    if (s->PortMode() != 0) Guarded([this] { StopAlarmRecording(); });
    Guarded([this] { StopThread(preview_thread_, true); });
    Guarded([this] { ftp_thread_.reset(); });
    Running = false;
    Guarded([this] { no_connection_timer_.stop(); });
    Guarded(
        [&] { StopThread(acquisition_thread_, s->ConnectionType() != kSelfPacedConnectionType); });
    // The threads that fed the buffer, the counter and the writers have ended.
    Guarded([this] { prebuffer_.reset(); });
    Guarded([this] { trip_counter_.reset(); });
    Guarded([this] { writer_->Close(); });
    Guarded([this] { encoded_writer_->Close(); });
    Guarded([this] { Announce(kStatusStopped); });
}

void twebcam::StopThread(std::unique_ptr<AcquisitionThread>& thread, bool resume_if_suspended) {
    if (!thread) return;
    // Taken out of its slot first: whatever runs during the join (a hand-off, a re-entrant
    // stop) no longer finds it, and it is freed only once it has ended.
    std::unique_ptr<AcquisitionThread> ending = std::move(thread);
    ending->RequestStop(resume_if_suspended);
    ending->Join();
}

void twebcam::ReplaceThread(std::unique_ptr<AcquisitionThread>& slot, AcquisitionRole role) {
    // At most one thread per slot is ever alive: the old one ends before the new one starts.
    StopThread(slot, Settings()->ConnectionType() != kSelfPacedConnectionType);
    std::unique_ptr<AcquisitionThread> thread = factory_(*this, role);
    if (!thread) throw VdlError("Kameran säiettä ei voitu luoda");
    thread->Start();
    slot = std::move(thread);
}

AcquisitionThread* twebcam::CurrentAcquisitionThread() const {
    if (acquisition_thread_) return acquisition_thread_.get();
    return preview_thread_.get();
}

void twebcam::ResumeSuspendedThreads() {
    for (AcquisitionThread* t : {acquisition_thread_.get(), preview_thread_.get()}) {
        if (t && !t->Finished() && t->Suspended()) t->Resume();
    }
}

// ---- Recording window ---------------------------------------------------------------------

void twebcam::StartPostAlarmTimer() {
    const auto interval = window_.StartPostAlarmTimer(Settings()->PostAlarmSeconds());
    if (interval)
        post_alarm_timer_.start(static_cast<int>(interval->count()));
    else
        post_alarm_timer_.stop();
}

void twebcam::HoldRecording() {
    post_alarm_timer_.stop();
    window_.HoldRecording();
}

void twebcam::PostAlarmTimerFired() {
    post_alarm_timer_.stop();
    const auto s = Settings();
    if (window_.PostAlarmTimerFired(s->PostAlarmSeconds(), s->PortMode())) StopAlarmRecording();
}

void twebcam::StartAlarmRecording() {
    if (AlarmRecording) return;
    LastMotionTime = vdl::platform::ToDateTime(clock_.Now());
    Running = true;
    SetConnectionLost(false);
    AlarmRecording = true;
    try {
        ReplaceThread(acquisition_thread_, AcquisitionRole{.alarm_recording = true});
    } catch (...) {
        AlarmRecording = false;
        throw;
    }
    if (CameraAlarms* alarms = host_.Context().AlarmManager) alarms->MotionAlarm(Index());
}

void twebcam::StopAlarmRecording() {
    if (!AlarmRecording) return;
    AlarmRecording = false;
    // Whether or not the camera still counts as running, the recording thread ends here:
    // nothing else would ever stop it.
    Guarded([this] { StopThread(acquisition_thread_, false); });
    Guarded([this] { writer_->Close(); });
}

void twebcam::StartPatrol() { patrol_->StartPatrol(); }
void twebcam::StopPatrol() { patrol_->StopPatrol(); }
void twebcam::SendPatrolPreset(int n) { patrol_->SendPatrolPreset(n); }
void twebcam::PatrolTimerFired() { patrol_->PatrolTimerFired(); }
void twebcam::RestartPatrolTimer() { patrol_->RestartPatrolTimer(); }

// ---- Connection state ------------------------------------------------------------------

void twebcam::SetConnectionLost(bool lost) {
    if (ConnectionLost.load() == lost) return;
    ConnectionLost = lost;
    if (lost && Running) {
        if (!no_connection_timer_.isActive()) no_connection_timer_.start();
    } else {
        no_connection_timer_.stop();
    }
    ReportStatus(lost ? kStatusConnectionLost : kStatusReceiving);
}

void twebcam::NoConnectionTimerFired() {
    no_connection_timer_.stop();
    if (!ConnectionLost) return;
    if (CameraAlarms* alarms = host_.Context().AlarmManager) alarms->ConnectionLostAlarm(Index());
    ReportStatus(kStatusConnectionLost);
}

void twebcam::ReportStatus(int code) {
    try {
        if (AcquisitionThread* t = CurrentAcquisitionThread(); t && !t->Finished()) {
            t->ReportStatus(code);
        } else {
            Announce(code);
        }
    } catch (...) {
        // A status report is news for the display; failing to give it changes nothing.
    }
}

// ---- Pictures ---------------------------------------------------------------------------

std::shared_ptr<const std::vector<std::uint8_t>> twebcam::LastFrame() const {
    if (const auto decoded = last_decoded_.load(std::memory_order_acquire)) return decoded->Get();
    return last_frame_.load(std::memory_order_acquire);
}

// The new kind is stored before the old one is cleared, so a reader on another thread sees a
// frame all the while (at worst the one before).
void twebcam::SetLastFrame(std::shared_ptr<const std::vector<std::uint8_t>> frame) {
    last_frame_.store(std::move(frame), std::memory_order_release);
    last_decoded_.store(nullptr, std::memory_order_release);
}

void twebcam::SetLastDecoded(std::shared_ptr<const FrameJpeg> frame) {
    last_decoded_.store(std::move(frame), std::memory_order_release);
    last_frame_.store(nullptr, std::memory_order_release);
}

std::optional<QImage> twebcam::CurrentImage(std::string* file_name) {
    QSize full;
    return CurrentImage(file_name, full, {});
}

std::optional<QImage> twebcam::CurrentImage(std::string* file_name, QSize& full,
                                            const std::function<QSize(QSize)>& shown_for) {
    if (file_name) file_name->clear();
    full = QSize();
    if (Blanked) return std::nullopt;
    const bool turn = Settings()->Turn();

    if (auto decoded = last_decoded_.load()) {
        // Already a picture: no compression and decompression on the way. A viewer gets it
        // at the size it draws it, made once from the decoder's picture and shared with the
        // views of that size, so the full picture is not converted here.
        const auto& frame = decoded->Frame();
        full = frame.Size();
        const QSize shown = shown_for ? shown_for(full) : QSize();
        const QImage image = shown.isEmpty() ? frame.Full() : frame.Shown(shown);
        if (image.isNull()) {
            last_decoded_.compare_exchange_strong(decoded, nullptr);
            return std::nullopt;
        }
        return turn ? RotatePicture(image, 1) : image;
    }
    if (auto frame = LastFrame()) {
        QImage image;
        try {
            int scale = 1;
            const bool jpeg = frame->size() >= 2 && !((*frame)[0] == 'B' && (*frame)[1] == 'M');
            if (jpeg && shown_for) {
                const auto info = vdl::platform::ReadJpegInfo(*frame);
                full = QSize(info.width, info.height);
                scale = vdl::platform::JpegScaleFor(full, shown_for(full));
            }
            image = DecodeFrame(*frame, scale);
            if (scale == 1) full = image.size();
        } catch (const std::exception&) {
            image = QImage();
        }
        if (image.isNull()) {
            // Drop the damaged frame, unless a newer one has taken its place meanwhile.
            last_frame_.compare_exchange_strong(frame, nullptr);
            return std::nullopt;
        }
        return turn ? RotatePicture(image, 1) : image;
    }

    const std::string folder = CameraFolder();
    QImage image;
    const std::string name = FindLastPicture(folder, &image);
    if (name.empty()) return std::nullopt;
    if (file_name) *file_name = folder + name;
    full = image.size();
    return turn ? RotatePicture(image, 1) : image;
}

std::shared_ptr<const QImage> twebcam::MaskBitmap() const {
    return mask_.load();
}

std::shared_ptr<const QImage> twebcam::TripwireBitmap() const {
    return tripwire_.load();
}

void twebcam::LoadMask() {
    const auto s = Settings();
    mask_.store(vdl::analysis::LoadMotionBitmap(fs::path(RecordFolder()) / "mask.bmp", s->Turn()));
    RefreshMotionSettings();
}

void twebcam::LoadTripwire() {
    const auto s = Settings();
    tripwire_.store(
        vdl::analysis::LoadMotionBitmap(fs::path(RecordFolder()) / "tripwire.bmp", s->Turn()));
    RefreshMotionSettings();
}

std::shared_ptr<const vdl::analysis::CameraMotionSettings> twebcam::MotionSettings() const {
    return motion_settings_.load(std::memory_order_acquire);
}

void twebcam::RefreshMotionSettings() {
    const auto s = Settings();
    // The camera's own values over the defaults; 0 keeps the default.
    vdl::analysis::tmotionsettingsrec values = vdl::analysis::tmotionsettingsrec::Defaults();
    const std::array<std::int32_t, 3> own = s->MotionSettings();
    if (own[0] != 0) values.SetCellSize(own[0]);
    if (own[1] != 0) values.SetThreshold(own[1]);
    if (own[2] != 0) values.SetSensitivity(own[2]);
    std::uint8_t min_brightness = host_.Context().Extra1.MotionMinBrightness();
    if (min_brightness == 0)
        min_brightness = vdl::analysis::CameraMotionSettings::kDefaultMinBrightness;
    motion_settings_.store(
        std::make_shared<const vdl::analysis::CameraMotionSettings>(
            values, s->UseMask(), mask_.load(), tripwire_.load(), min_brightness),
        std::memory_order_release);
}

std::uint8_t twebcam::MakerFamily() {
    const auto s = Settings();
    const std::uint8_t family = vdl::engine::MakerFamily(
        *s, host_.ModelNamesLower(), [this](std::size_t i) { return host_.ModelHasPtz(i); });
    if (family != s->ClickStyle()) {
        // Kept in the camera's copy only: the record on disk still says "derive it".
        twebcamsettings copy = *s;
        copy.SetClickStyle(family);
        settings_.store(std::make_shared<const twebcamsettings>(copy), std::memory_order_release);
    }
    return family;
}

}  // namespace vdl::engine
