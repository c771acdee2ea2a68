/*
 * Copies depth first: each level lists its folder, copies the files and creates and enters the
 * subfolders in name order. A failure is logged, reported and turned into a false result, while
 * the loop goes on with the next entry. Only the stop hook ends a level early.
 */
#include "recordings/backup/treecopy.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "platform/files.h"

namespace fs = std::filesystem;

namespace vdl::rec {

namespace {

void Fail(std::vector<std::string>& log, const CopyObserver& observer, std::string line) {
    if (observer.failed) observer.failed(line);
    log.push_back(std::move(line));
}

bool IsSkipped(const fs::path& folder, const fs::path& skip) {
    if (skip.empty()) return false;
    std::error_code ec;
    // Compares the folders themselves, not their spelling, so another path to the same folder
    // matches. An error counts as not the same.
    return fs::equivalent(folder, skip, ec);
}

struct Entry {
    std::string name;
    bool folder = false;
};

// Regular files and real folders of the folder (links and special files are left out), in the
// order the listings use.
std::vector<Entry> ListEntries(const fs::path& folder, bool& ok) {
    std::vector<Entry> entries;
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    if (ec) {
        ok = false;
        return entries;
    }
    // On an error increment turns the iterator into the end, so the loop stops and ec tells it
    // from a full listing; the entries read so far are still returned.
    for (; it != end; it.increment(ec)) {
        const auto status = it->symlink_status(ec);
        if (ec) continue;
        if (fs::is_regular_file(status)) entries.push_back({it->path().filename().string(), false});
        if (fs::is_directory(status)) entries.push_back({it->path().filename().string(), true});
    }
    if (ec) ok = false;
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return vdl::platform::LessNoCase(a.name, b.name);
    });
    return entries;
}

}  // namespace

bool EnsureOneFolder(const fs::path& folder) {
    if (folder.empty()) return false;
    // Creating first and looking afterwards leaves no gap between test and creation. errno is read
    // before lstat can change it.
    if (::mkdir(folder.c_str(), 0777) == 0) return true;
    struct stat st {};
    return errno == EEXIST && ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CopyTree(const fs::path& source, const fs::path& destination, std::vector<std::string>& log,
              const fs::path& skip, const CopyObserver& observer) {
    bool ok = true;
    const auto entries = ListEntries(source, ok);
    if (!ok) Fail(log, observer, std::string(kLogCopyFailed) + source.string());
    for (const auto& entry : entries) {
        // The caller's level sees only false and goes on to its next entry, where it asks again;
        // so stop must keep answering true.
        if (observer.stop && observer.stop()) return false;
        const fs::path from = source / entry.name;
        const fs::path to = destination / entry.name;
        if (!entry.folder) {
            if (observer.copying) observer.copying(from.string());
            if (vdl::platform::CopyWholeFile(from, to)) {
                log.push_back(std::string(kLogCopied) + from.string() + " ==> " + to.string());
            } else {
                Fail(log, observer, std::string(kLogCopyFailed) + from.string());
                ok = false;
            }
            continue;
        }
        // Before the folder is created, so no empty copy appears. Without it, a backup folder
        // inside the source would be copied into itself, one level deeper each time.
        if (IsSkipped(from, skip)) continue;
        if (!EnsureOneFolder(to)) {
            Fail(log, observer, std::string(kLogFolderFailed) + to.string());
            log.push_back(kLogBackupFailed);
            ok = false;
            continue;
        }
        if (!CopyTree(from, to, log, skip, observer)) ok = false;
    }
    return ok;
}

}  // namespace vdl::rec
