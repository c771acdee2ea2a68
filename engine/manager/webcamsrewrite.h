#pragma once
// Rewriting the camera definitions file webcams.def without some of its records (the deletes
// of the camera manager).
//
// The file is never missing and never short, whatever happens to the process or the disk: the
// rewrite is the platform's atomic replace with _webcams.def as its temporary. The kept
// records are written to _webcams.def beside it and synced; the current file is kept as
// webcams.bak (replaced in one rename, so an older backup goes only once the new one is
// there); then _webcams.def is renamed over webcams.def in one step. A failure at any step
// leaves webcams.def as it was and removes _webcams.def. A process killed half way leaves the
// old file or the new one, and at worst a stray _webcams.def that the next rewrite replaces.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/camera/twebcamsettings.h"

namespace vdl::engine {

inline constexpr std::string_view kWebcamsTempName = "_webcams.def";
inline constexpr std::string_view kWebcamsBackupName = "webcams.bak";

// Whether the record (number n of the file, counting from 0) stays.
using KeepRecord = std::function<bool(std::int64_t n, const twebcamsettings& record)>;

// The points a rewrite passes; a test stops the process at each of them.
enum class RewriteStep {
    TempCreated,     // _webcams.def exists, empty
    RecordsWritten,  // the kept records are in _webcams.def
    TempSynced,      // all kept records are on disk in _webcams.def
    BackupMade,      // webcams.bak holds the previous file
    Installed,       // webcams.def holds the kept records
};
using RewriteStepHook = std::function<void(RewriteStep)>;

struct RewriteResult {
    bool ok = false;
    bool missing = false;  // there was no webcams.def: nothing was written
    std::string error;     // the Finnish message when ok is false and the file exists
    // The new record number of every old record, -1 for a record that was dropped. A record
    // cut short at the end of the old file is not a record and is dropped with it.
    std::vector<std::int64_t> new_numbers;
};

// Rewrites base_folder/webcams.def keeping the records keep() accepts, in their order. Never
// throws (an exception from keep or the hook ends the rewrite as a failure).
RewriteResult RewriteWebcamsDef(const std::filesystem::path& base_folder, const KeepRecord& keep,
                                const RewriteStepHook& hook = {});

}  // namespace vdl::engine
