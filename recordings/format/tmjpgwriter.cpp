/*
 * Collects the pieces of one record in memory under a mutex and hands them to the hour file in a
 * single append when the record ends. The first piece after an idle state picks the file, closing
 * the old one if the hour has changed. A three-way state decides whether later pieces are gathered
 * or discarded, so a failed open or a close in mid-record costs that record and not the ones after
 * it. The functions ending in Locked expect the caller to hold the mutex.
 */
#include "recordings/format/tmjpgwriter.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/datetime.h"
#include "platform/error.h"
#include "recordings/format/stamps.h"
#include "recordings/format/tfilestreamx.h"

namespace vdl::rec {
namespace {

constexpr std::uint8_t kJpegStart[3] = {0xFF, 0xD8, 0xFF};

std::span<const std::uint8_t> AsBytes(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

}  // namespace

tmjpgwriter::tmjpgwriter(platform::Clock& clock, FolderSource record_folder)
    : tmjpgwriter(clock, std::move(record_folder), ".mjpg", true) {}

tmjpgwriter::tmjpgwriter(platform::Clock& clock, FolderSource record_folder, std::string extension,
                         bool starts_at_jpeg)
    : clock_(clock),
      folder_(std::move(record_folder)),
      extension_(std::move(extension)),
      starts_at_jpeg_(starts_at_jpeg) {}

tmjpgwriter::~tmjpgwriter() {
    std::lock_guard lock(mu_);
    CloseLocked();
}

void tmjpgwriter::WriteJpeg(std::span<const std::uint8_t> jpeg) {
    std::lock_guard lock(mu_);
    // A picture always begins a record; what an interrupted frame left behind goes.
    if (state_ == State::Gathering) first_write_ = first_write_at_record_start_;
    // Idle ends a Dropping state as well, so AddLocked below begins afresh and tries the hour file
    // again.
    state_ = State::Idle;
    record_.clear();
    AddLocked(jpeg);
}

// Each WriteText takes the lock by itself, so a Close on another thread can fall between them. A
// record being gathered then turns to Dropping, and its remaining pieces are ignored until
// EndRecord.
void tmjpgwriter::WriteTimestamp(double datetime) {
    WriteText("--mytimestamp");
    WriteText("\r");
    WriteText(TimestampText(datetime));
}

void tmjpgwriter::WriteBoundary() {
    WriteText("--myboundary");
    WriteText("\r");
    WriteText("Content-type: image/jpeg");
    WriteText("\r");
    EndRecord("\r");
}

void tmjpgwriter::WriteText(std::span<const std::uint8_t> bytes) {
    std::lock_guard lock(mu_);
    AddLocked(bytes);
}

void tmjpgwriter::WriteText(std::string_view text) {
    WriteText(AsBytes(text));
}

std::string tmjpgwriter::HourFileName() const {
    return NameFor(NowStamp());
}

std::string tmjpgwriter::OpenFileName() const {
    std::lock_guard lock(mu_);
    return open_name_;
}

void tmjpgwriter::Close() {
    std::lock_guard lock(mu_);
    CloseLocked();
}

void tmjpgwriter::FileCreated(const std::string& /*name*/) {}

void tmjpgwriter::EndRecord(std::string_view tail) {
    std::lock_guard lock(mu_);
    AddLocked(AsBytes(tail));
    const State was = state_;
    // Set before the append is tried, so that the next piece starts a new record even when this
    // one throws.
    state_ = State::Idle;
    if (was != State::Gathering || record_.empty()) {
        record_.clear();
        return;
    }
    const bool ok = file_.IsOpen() && file_.AppendAll(record_);
    record_.clear();
    if (!ok) {
        // The file was cut back to its last whole record; a fresh file must still begin
        // with a picture.
        first_write_ = first_write_at_record_start_;
        throw platform::VdlError("Et voi kirjoittaa tiedostoon " + open_name_);
    }
}

void tmjpgwriter::BeginRecordLocked() {
    record_.clear();
    // If opening throws, the state stays Dropping and the record's other pieces are ignored
    // instead of each trying to open the file again.
    state_ = State::Dropping;  // until the hour file is open
    const std::string stamp = NowStamp();
    if (file_.IsOpen() && stamp != open_stamp_) CloseLocked();
    if (!file_.IsOpen()) OpenHourFileLocked(stamp);
    // Kept so that an abandoned record can put the search for the first picture back as it was.
    first_write_at_record_start_ = first_write_;
    state_ = State::Gathering;
}

void tmjpgwriter::AddLocked(std::span<const std::uint8_t> bytes) {
    if (state_ == State::Dropping) return;
    if (state_ == State::Idle) BeginRecordLocked();
    if (first_write_) {
        // The start must lie whole within one piece. From 00 00 FF D8 FF E0 the first two bytes
        // are cut; a piece without it is dropped and the next one is searched.
        const auto it =
            std::search(bytes.begin(), bytes.end(), std::begin(kJpegStart), std::end(kJpegStart));
        if (it == bytes.end()) return;
        bytes = bytes.subspan(static_cast<std::size_t>(it - bytes.begin()));
        first_write_ = false;
    }
    record_.insert(record_.end(), bytes.begin(), bytes.end());
}

void tmjpgwriter::OpenHourFileLocked(const std::string& stamp) {
    const std::string name = NameFor(stamp);
    std::error_code ec;
    // Asked before opening, when a new file can still be told from an old one. A check that fails
    // counts as not existing.
    const bool existed = std::filesystem::exists(name, ec);
    auto opened = platform::LockedFile::OpenAppend(name);
    if (!opened) throw platform::VdlError(existed ? OpenErrorText(name) : CreateErrorText(name));
    file_ = std::move(*opened);
    open_name_ = name;
    open_stamp_ = stamp;
    if (!existed) {
        try {
            FileCreated(name);
        } catch (...) {
            CloseLocked();
            throw;
        }
    }
    // This holds for a reopened file too, so what is added to an existing .mjpg also goes on with
    // a picture.
    first_write_ = starts_at_jpeg_;
}

void tmjpgwriter::CloseLocked() {
    // A record cut in the middle by a close is dropped whole, up to its end.
    if (state_ == State::Gathering) state_ = State::Dropping;
    record_.clear();
    file_.Close();
    open_name_.clear();
    open_stamp_.clear();
}

// The folder source runs under the lock when a file is being opened, so it must not call the
// writer: the mutex is not recursive. "/rec/cam1" and "2024050714" give
// "/rec/cam1/2024050714.mjpg"; an empty folder leaves a relative name.
std::string tmjpgwriter::NameFor(const std::string& stamp) const {
    std::string folder = folder_ ? folder_() : std::string();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + stamp + extension_;
}

std::string tmjpgwriter::NowStamp() const {
    return HourFileStamp(platform::ToLocal(clock_.Now()));
}

}  // namespace vdl::rec
