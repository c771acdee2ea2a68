/*
 * Filters the definitions file in memory and hands the result to the platform's atomic replace.
 * The whole old file is read first, keep is asked about each whole record in order, and only then
 * is anything written, so an exception from keep leaves the disk untouched. The caller gets a map
 * from old to new record numbers, which it needs because the records after a dropped one move
 * down.
 */
#include "engine/manager/webcamsrewrite.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/manager/webcamsdef.h"
#include "platform/files.h"

namespace vdl::engine {

namespace fs = std::filesystem;

namespace {

RewriteStep Translate(vdl::platform::ReplaceStep s) {
    switch (s) {
        case vdl::platform::ReplaceStep::TempCreated:
            return RewriteStep::TempCreated;
        case vdl::platform::ReplaceStep::Written:
            return RewriteStep::RecordsWritten;
        case vdl::platform::ReplaceStep::TempSynced:
            return RewriteStep::TempSynced;
        case vdl::platform::ReplaceStep::BackupMade:
            break;
    }
    return RewriteStep::BackupMade;
}

}  // namespace

RewriteResult RewriteWebcamsDef(const fs::path& base_folder, const KeepRecord& keep,
                                const RewriteStepHook& hook) {
    RewriteResult result;
    const fs::path current = base_folder / kWebcamsDefName;

    struct stat st {};
    // Only ENOENT counts as missing; with other stat failures the read below decides whether to
    // report an error.
    if (::stat(current.c_str(), &st) != 0 && errno == ENOENT) {
        result.missing = true;
        return result;
    }
    const auto old_bytes = vdl::platform::ReadWholeFile(current);
    if (!old_bytes) {
        result.error = "Tiedoston luku epäonnistui: " + current.string();
        return result;
    }
    const auto record_size = static_cast<std::size_t>(WebcamsDef::kRecordSize);
    const std::size_t count = old_bytes->size() / record_size;

    try {
        std::vector<std::uint8_t> kept;
        std::int64_t next = 0;
        result.new_numbers.assign(count, -1);
        for (std::size_t i = 0; i < count; ++i) {
            twebcamsettings record;
            std::memcpy(record.bytes.data(), old_bytes->data() + i * record_size, record_size);
            if (!keep(static_cast<std::int64_t>(i), record)) continue;
            kept.insert(kept.end(), record.bytes.begin(), record.bytes.end());
            // Dropping record 1 of three gives 0, -1, 1.
            result.new_numbers[i] = next++;
        }
        vdl::platform::ReplaceOptions options;
        options.temp_path = base_folder / kWebcamsTempName;
        options.backup_path = base_folder / kWebcamsBackupName;
        // The hook is captured by reference, which holds because the replace runs within this
        // call.
        if (hook) options.step = [&hook](vdl::platform::ReplaceStep s) { hook(Translate(s)); };
        vdl::platform::AtomicReplace(current, kept, options);
    } catch (...) {
        // The map may be half filled or describe a file that was never installed, so it is emptied
        // before the failure is returned.
        result.new_numbers.clear();
        result.error = "Tiedoston kirjoitus epäonnistui: " + current.string();
        return result;
    }
    // Set before the last hook call, so a hook that throws there cannot turn a finished replace
    // into a reported failure.
    result.ok = true;
    try {
        if (hook) hook(RewriteStep::Installed);
    } catch (...) {
        // The new file is in place; a hook has nothing left to undo.
    }
    return result;
}

}  // namespace vdl::engine
