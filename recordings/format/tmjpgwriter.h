#pragma once
// The motion-JPEG hour-file writer. Every camera records into one file per local clock hour,
// named record folder + "YYYYMMDDHH" + ".mjpg"; a file is a plain run of records
//   JPEG picture, "--mytimestamp" CR, 14 digits, "--myboundary" CR, "Content-type: image/jpeg" CR
//   CR
// and is only ever appended to.
//
// A record is gathered in memory from WriteJpeg / WriteTimestamp / WriteBoundary and reaches the
// file in one append when WriteBoundary ends it. The hour is looked at when a record starts, so
// a record never straddles two hour files, and a failed append is cut back by the locked file,
// so a crash or a full disk leaves only whole records behind. The file is held with an exclusive
// lock while it is open: a second writer, or a prune of the disk quota, cannot touch it.
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/files.h"

namespace vdl::rec {

class tmjpgwriter {
  public:
    // The camera's record folder (its data folder), asked afresh for every new file because the
    // camera's settings may change it. A missing trailing "/" is added.
    using FolderSource = std::function<std::string()>;

    tmjpgwriter(platform::Clock& clock, FolderSource record_folder);
    virtual ~tmjpgwriter();
    tmjpgwriter(const tmjpgwriter&) = delete;
    tmjpgwriter& operator=(const tmjpgwriter&) = delete;

    // A frame is WriteJpeg, WriteTimestamp, WriteBoundary in that order. WriteJpeg begins a new
    // record (a record left unfinished by an earlier failure is dropped whole).
    // The calls throw VdlError when the hour file cannot be created ("Et voi luoda tiedostoa")
    // or opened ("Et voi avata tiedostoa"), and WriteBoundary when the record could not be
    // appended ("Et voi kirjoittaa tiedostoon"); the next frame simply tries again.
    void WriteJpeg(std::span<const std::uint8_t> jpeg);
    void WriteTimestamp(double datetime);
    virtual void WriteBoundary();

    // Adds bytes to the record being gathered, starting one when none is. The single way into
    // the file.
    void WriteText(std::span<const std::uint8_t> bytes);
    void WriteText(std::string_view text);

    // Record folder + "YYYYMMDDHH" of now + extension. The disk quota spares this file.
    std::string HourFileName() const;
    // The name of the file open now, empty when none is.
    std::string OpenFileName() const;

    // Closes the hour file. A record that was still being gathered is dropped whole rather than
    // written in part.
    void Close();

  protected:
    tmjpgwriter(platform::Clock& clock, FolderSource record_folder, std::string extension,
                bool starts_at_jpeg);

    // Runs once a new hour file has been created (under the writer's lock). A throw fails the
    // record that opened the file; the file stays, and the next record goes on in it.
    virtual void FileCreated(const std::string& name);

    // Appends the record's last bytes and writes the whole record.
    void EndRecord(std::string_view tail);

  private:
    enum class State { Idle, Gathering, Dropping };

    void BeginRecordLocked();
    void AddLocked(std::span<const std::uint8_t> bytes);
    void OpenHourFileLocked(const std::string& stamp);
    void CloseLocked();
    std::string NameFor(const std::string& stamp) const;
    std::string NowStamp() const;

    platform::Clock& clock_;
    FolderSource folder_;
    const std::string extension_;
    // The .mjpg file must begin with a JPEG start: in a new file everything before the first
    // FF D8 FF is dropped.
    const bool starts_at_jpeg_;

    mutable std::mutex mu_;
    platform::LockedFile file_;
    std::string open_name_;
    std::string open_stamp_;
    bool first_write_ = false;
    bool first_write_at_record_start_ = false;
    State state_ = State::Idle;
    std::vector<std::uint8_t> record_;  // reused for every record
};

}  // namespace vdl::rec
