#pragma once
// The camera definitions file webcams.def: the cameras' settings records back to back, record
// n at byte n x 19,736. This is the in-place access a camera uses to save its own record; the
// manager's rewrite of the whole file (through _webcams.def and webcams.bak) is separate.
//
// A camera is keyed by its record number, not by its place in the camera list: records with
// an empty name are skipped when the list is loaded, so after such a record the list position
// and the record number differ, and saving by list position would overwrite another camera.
//
// A last record cut short (a damaged file) is not a record: it is never read or counted, the
// loader stops before it, and the next record appended is written over those bytes, so the
// file is whole again.
//
// Nothing here throws; failures come back as false / nullopt and leave the file as it was.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/camera/twebcamsettings.h"

namespace vdl::engine {

inline constexpr std::string_view kWebcamsDefName = "webcams.def";

struct StoredCameraRecord {
    std::int64_t record_number = 0;
    twebcamsettings settings;
};

class WebcamsDef {
  public:
    static constexpr std::int64_t kRecordSize = static_cast<std::int64_t>(twebcamsettings::kSize);

    explicit WebcamsDef(std::filesystem::path file) : path_(std::move(file)) {}
    // webcams.def in the camera base folder.
    static WebcamsDef InFolder(const std::filesystem::path& base_folder) {
        return WebcamsDef(base_folder / kWebcamsDefName);
    }

    const std::filesystem::path& Path() const { return path_; }
    bool Exists() const;

    // Whole records in the file; 0 when it is missing or unreadable.
    std::int64_t Count() const;
    // True when the file ends in a record cut short.
    bool HasPartialRecord() const;

    // Record n, or nullopt when there is no whole record n.
    std::optional<twebcamsettings> Read(std::int64_t n) const;

    // The records a camera list is made of, in file order: records with an empty name are
    // skipped (each camera keeps its record number), and reading stops at a record cut short.
    std::vector<StoredCameraRecord> LoadCameras() const;

    // Writes record n in place. n may be at most Count() (n == Count() appends). The file is
    // never truncated or re-created: when it is missing it is created, and then only record
    // 0 can be written. A write that fails puts the old bytes back. False on any failure.
    bool Write(std::int64_t n, const twebcamsettings& settings) const;

    // Appends the record after the last whole one (creating the file when missing) and
    // returns its record number, or nullopt when the write failed.
    std::optional<std::int64_t> Append(const twebcamsettings& settings) const;

  private:
    std::filesystem::path path_;
};

}  // namespace vdl::engine
