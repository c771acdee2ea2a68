#include "engine/manager/webcamsrewrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <span>

#include "engine/manager/webcamsdef.h"
#include "platform/files.h"
#include "platform/posixfd.h"

namespace vdl::engine {

namespace fs = std::filesystem;
using vdl::platform::Fd;

namespace {

constexpr std::string_view kBackupTempName = "_webcams.bak";

std::string WriteFailed(const fs::path& path) {
    return "Tiedoston kirjoitus epäonnistui: " + path.string();
}

// A new file at path (an old one of that name is replaced), mode 0666 less the umask.
int CreateFresh(const fs::path& path) {
    ::unlink(path.c_str());
    return vdl::platform::OpenRetry(path.c_str(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
}

void SyncFolder(const fs::path& folder) {
    Fd dir(vdl::platform::OpenRetry(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.ok()) ::fsync(dir.get());
}

// webcams.bak := the current file, in one rename: a hard link where the file system has
// them, else a synced copy of the bytes already read.
bool MakeBackup(const fs::path& current, const fs::path& backup, const fs::path& temp,
                std::span<const std::uint8_t> old_bytes, mode_t mode) {
    ::unlink(temp.c_str());
    if (::link(current.c_str(), temp.c_str()) != 0) {
        Fd out(CreateFresh(temp));
        if (!out.ok()) return false;
        ::fchmod(out.get(), mode);
        if (!vdl::platform::WriteFully(out.get(), old_bytes.data(), old_bytes.size()) ||
            ::fsync(out.get()) != 0 || !out.Close()) {
            ::unlink(temp.c_str());
            return false;
        }
    }
    if (::rename(temp.c_str(), backup.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace

RewriteResult RewriteWebcamsDef(const fs::path& base_folder, const KeepRecord& keep,
                                const RewriteStepHook& hook) {
    RewriteResult result;
    const fs::path current = base_folder / kWebcamsDefName;
    const fs::path temp = base_folder / kWebcamsTempName;
    const fs::path backup = base_folder / kWebcamsBackupName;
    const fs::path backup_temp = base_folder / kBackupTempName;

    struct stat st {};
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

    auto step = [&](RewriteStep s) {
        if (hook) hook(s);
    };
    try {
        Fd out(CreateFresh(temp));
        if (!out.ok()) throw std::runtime_error("create");
        ::fchmod(out.get(), st.st_mode & 07777);
        step(RewriteStep::TempCreated);

        std::int64_t next = 0;
        result.new_numbers.assign(count, -1);
        for (std::size_t i = 0; i < count; ++i) {
            twebcamsettings record;
            std::memcpy(record.bytes.data(), old_bytes->data() + i * record_size, record_size);
            if (!keep(static_cast<std::int64_t>(i), record)) continue;
            if (!vdl::platform::WriteFully(out.get(), record.bytes.data(), record_size))
                throw std::runtime_error("write");
            result.new_numbers[i] = next++;
            step(RewriteStep::RecordWritten);
        }
        // Only a file synced whole is ever put in place of the old one.
        if (::fsync(out.get()) != 0 || !out.Close()) throw std::runtime_error("sync");
        step(RewriteStep::TempSynced);

        if (!MakeBackup(current, backup, backup_temp, *old_bytes, st.st_mode & 07777))
            throw std::runtime_error("backup");
        step(RewriteStep::BackupMade);

        if (::rename(temp.c_str(), current.c_str()) != 0) throw std::runtime_error("rename");
        SyncFolder(base_folder);
    } catch (...) {
        ::unlink(temp.c_str());
        result.new_numbers.clear();
        result.error = WriteFailed(current);
        return result;
    }
    result.ok = true;
    try {
        step(RewriteStep::Installed);
    } catch (...) {
        // The new file is in place; a hook has nothing left to undo.
    }
    return result;
}

}  // namespace vdl::engine
