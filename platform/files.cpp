#include "platform/files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <random>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/error.h"
#include "platform/posixfd.h"

namespace vdl::platform {

namespace fs = std::filesystem;

namespace {

char Fold(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

void FsyncFolder(const fs::path& folder) {
    Fd dir(OpenRetry(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The rename has already happened; a folder that cannot be synced only loses durability.
    if (dir.ok()) ::fsync(dir.get());
}

// A name beside target that nobody else uses: ".<name>.<pid>.<counter><random>.tmp".
fs::path TempNameBeside(const fs::path& target) {
    static std::atomic<unsigned> counter{0};
    thread_local std::mt19937 rng{std::random_device{}()};
    const std::string name = "." + target.filename().string() + "." + std::to_string(::getpid()) +
                             "." + std::to_string(counter.fetch_add(1)) +
                             std::to_string(rng() % 100000) + ".tmp";
    return target.parent_path() / name;
}

// Creates a fresh file beside target (mode 0666 less the umask) and returns its descriptor.
int CreateTempBeside(const fs::path& target, fs::path& temp_out) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp_out = TempNameBeside(target);
        const int fd = OpenRetry(temp_out.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// Copies bytes [begin, end) of src to the same offsets of out, in 64 KiB pieces (an hour file
// may pass 1 GB: it is never held in memory whole).
bool CopyRange(int src, int out, off_t begin, off_t end, std::vector<std::uint8_t>& buf,
               const std::function<bool()>& cancel) {
    if (::lseek(out, begin, SEEK_SET) < 0) return false;
    while (begin < end) {
        if (cancel && cancel()) {
            errno = ECANCELED;
            return false;
        }
        const auto want = static_cast<std::size_t>(
            std::min<off_t>(end - begin, static_cast<off_t>(buf.size())));
        const ssize_t n = ::pread(src, buf.data(), want, begin);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) break;  // the file was cut meanwhile
        if (!WriteFully(out, buf.data(), static_cast<std::size_t>(n))) return false;
        begin += n;
    }
    return true;
}

// Copies the first size bytes of src into out, skipping the holes of a sparse file (which stay
// holes in the copy, so a backup of sparse files does not fill the disk with zeros). cancel,
// when set, is asked between blocks.
bool CopyDataRegions(int src, int out, off_t size, const std::function<bool()>& cancel) {
    std::vector<std::uint8_t> buf(1 << 16);
    off_t pos = 0;
    while (pos < size) {
        off_t data = ::lseek(src, pos, SEEK_DATA);
        off_t hole = size;
        if (data < 0) {
            if (errno == ENXIO) break;  // only a hole is left
            data = pos;                 // the file system cannot tell: copy everything
        } else {
            hole = std::min<off_t>(size, ::lseek(src, data, SEEK_HOLE));
            if (hole < data) hole = size;
        }
        if (data >= size) break;
        if (!CopyRange(src, out, data, hole, buf, cancel)) return false;
        pos = hole;
    }
    return ::ftruncate(out, size) == 0;
}

// Copies the whole content of the open descriptor src into a new file at dst (through a
// temporary beside it and a rename), keeping the permission bits and the modification time.
// cancel, when set, is asked between blocks; a cancelled copy fails with errno ECANCELED.
bool CopyInto(int src, const fs::path& dst, const std::function<bool()>& cancel = {}) {
    struct stat st {};
    if (::fstat(src, &st) != 0) return false;
    if (::lseek(src, 0, SEEK_SET) < 0) return false;
    fs::path temp;
    Fd out(CreateTempBeside(dst, temp));
    if (!out.ok()) return false;
    bool ok = CopyDataRegions(src, out.get(), st.st_size, cancel);
    if (ok) {
        ::fchmod(out.get(), st.st_mode & 07777);
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::futimens(out.get(), times);  // disk management sorts recordings by their time
        ok = ::fsync(out.get()) == 0;
    }
    if (ok) {
        out.Reset();
        ok = ::rename(temp.c_str(), dst.c_str()) == 0;
    }
    if (!ok) {
        const int saved = errno;
        out.Reset();
        ::unlink(temp.c_str());
        errno = saved;
        return false;
    }
    FsyncFolder(dst.parent_path());
    return true;
}

// Opens path and takes the writer's lock without waiting, so nobody can start writing to
// the file while we delete or move it. Returns the descriptor, or a result to give back.
std::pair<int, std::optional<DeleteResult>> LockForRemoval(const fs::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        return {-1, errno == ENOENT ? DeleteResult::Missing : DeleteResult::Failed};
    }
    if (S_ISLNK(st.st_mode)) return {-1, std::nullopt};  // the link itself goes; no lock
    if (!S_ISREG(st.st_mode)) return {-1, DeleteResult::Failed};
    Fd fd(OpenRetry(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!fd.ok()) return {-1, errno == ENOENT ? DeleteResult::Missing : DeleteResult::Failed};
    if (FlockRetry(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        return {-1, errno == EWOULDBLOCK ? DeleteResult::InUse : DeleteResult::Failed};
    }
    return {fd.Release(), std::nullopt};
}

[[noreturn]] void ThrowWriteFailed(const fs::path& path) {
    throw VdlError("Tiedoston kirjoitus epäonnistui: " + path.string());
}

}  // namespace

bool MatchesMask(std::string_view name, std::string_view mask) {
    // Greedy matching with one back-track point: linear in practice, never exponential
    // however many '*' a mask holds.
    std::size_t n = 0, m = 0;
    std::size_t star = std::string_view::npos, star_n = 0;
    while (n < name.size()) {
        if (m < mask.size() &&
            (mask[m] == '?' || (mask[m] != '*' && Fold(mask[m]) == Fold(name[n])))) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == '*') {
            star = m++;
            star_n = n;
        } else if (star != std::string_view::npos) {
            m = star + 1;
            n = ++star_n;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    return m == mask.size();
}

bool HasExtension(const fs::path& path, std::string_view ext) {
    // The extension is everything from the last dot of the name, as the station has always
    // taken it (so ".cdf" alone has the extension ".cdf"). A wanted extension without its dot
    // is taken as if it had one.
    const std::string name = path.filename().string();
    const std::size_t dot = name.rfind('.');
    std::string_view have =
        dot == std::string::npos ? std::string_view{} : std::string_view(name).substr(dot);
    if (!ext.empty() && ext.front() != '.' && !have.empty()) have.remove_prefix(1);
    if (have.size() != ext.size()) return false;
    for (std::size_t i = 0; i < ext.size(); ++i) {
        if (Fold(have[i]) != Fold(ext[i])) return false;
    }
    return true;
}

bool LessNoCase(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto fa = static_cast<unsigned char>(Fold(a[i]));
        const auto fb = static_cast<unsigned char>(Fold(b[i]));
        if (fa != fb) return fa < fb;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

namespace {

std::vector<std::string> List(const fs::path& folder, bool folders, std::string_view mask) {
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return names;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        std::error_code sec;
        const bool keep = folders ? it->is_directory(sec) : it->is_regular_file(sec);
        if (!keep) continue;
        std::string name = it->path().filename().string();
        if (!folders && !MatchesMask(name, mask)) continue;
        names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return LessNoCase(a, b); });
    return names;
}

}  // namespace

std::vector<std::string> ListFiles(const fs::path& folder, std::string_view mask) {
    return List(folder, false, mask);
}

std::vector<std::string> ListFolders(const fs::path& folder) {
    return List(folder, true, "*");
}

LockedFile::LockedFile(LockedFile&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}

LockedFile& LockedFile::operator=(LockedFile&& o) noexcept {
    if (this != &o) {
        Close();
        fd_ = std::exchange(o.fd_, -1);
    }
    return *this;
}

LockedFile::~LockedFile() {
    Close();
}

std::optional<LockedFile> LockedFile::OpenAppend(const fs::path& path) {
    Fd fd(OpenRetry(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666));
    if (!fd.ok()) return std::nullopt;
    if (FlockRetry(fd.get(), LOCK_EX | LOCK_NB) != 0) return std::nullopt;
    LockedFile f;
    f.fd_ = fd.Release();
    return f;
}

bool LockedFile::AppendAll(std::span<const std::uint8_t> data) {
    if (fd_ < 0) {
        errno = EBADF;
        return false;
    }
    const std::int64_t before = Size();
    if (before < 0) return false;
    if (WriteFully(fd_, data.data(), data.size())) return true;
    // Cut the partial record off so a reader never meets half of it; the next record then
    // starts where this one would have.
    const int saved = errno;
    int r;
    do {
        r = ::ftruncate(fd_, static_cast<off_t>(before));
    } while (r != 0 && errno == EINTR);
    errno = saved;
    return false;
}

std::int64_t LockedFile::Size() const {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
    return static_cast<std::int64_t>(st.st_size);
}

void LockedFile::Close() {
    if (fd_ >= 0) {
        ::close(fd_);  // closing the last descriptor of the description drops the lock
        fd_ = -1;
    }
}

bool IsLockedByWriter(const fs::path& path) {
    // flock locks belong to the open file description: a fresh open conflicts even with a
    // lock this same process holds through another descriptor, which is what we want.
    Fd fd(OpenRetry(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.ok()) return false;
    if (FlockRetry(fd.get(), LOCK_SH | LOCK_NB) != 0) return errno == EWOULDBLOCK;
    ::flock(fd.get(), LOCK_UN);
    return false;
}

DeleteResult SafeDelete(const fs::path& path) {
    auto [raw, early] = LockForRemoval(path);
    if (early) return *early;
    // We hold the writer's lock until the name is gone, so no writer can open the file in
    // between and go on writing into an unlinked inode.
    Fd fd(raw);
    if (::unlink(path.c_str()) != 0) {
        return errno == ENOENT ? DeleteResult::Missing : DeleteResult::Failed;
    }
    return DeleteResult::Deleted;
}

DeleteResult SafeMove(const fs::path& from, const fs::path& to) {
    auto [raw, early] = LockForRemoval(from);
    if (early) return *early;
    Fd fd(raw);
    if (::rename(from.c_str(), to.c_str()) == 0) return DeleteResult::Deleted;
    if (errno == ENOENT) {
        struct stat st {};
        if (::lstat(from.c_str(), &st) != 0) return DeleteResult::Missing;
        return DeleteResult::Failed;  // the destination folder is missing
    }
    if (errno != EXDEV) return DeleteResult::Failed;
    if (!fd.ok()) return DeleteResult::Failed;  // a symbolic link is not copied across
    if (!CopyInto(fd.get(), to)) return DeleteResult::Failed;
    if (::unlink(from.c_str()) != 0 && errno != ENOENT) {
        // The copy is complete and synced; leaving the source too loses nothing.
        return DeleteResult::Failed;
    }
    return DeleteResult::Deleted;
}

bool CopyWholeFile(const fs::path& from, const fs::path& to,
                   const std::function<bool()>& cancel) {
    std::error_code ec;
    if (fs::equivalent(from, to, ec)) {
        errno = EEXIST;
        return false;
    }
    Fd fd(OpenRetry(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.ok()) return false;
    return CopyInto(fd.get(), to, cancel);
}

void AtomicReplace(const fs::path& path, std::span<const std::uint8_t> data,
                   const std::optional<fs::path>& backup_path) {
    ReplaceOptions options;
    options.backup_path = backup_path;
    AtomicReplace(path, data, options);
}

void AtomicReplace(const fs::path& path, std::span<const std::uint8_t> data,
                   const ReplaceOptions& options) {
    fs::path temp;
    Fd out;
    if (options.temp_path) {
        temp = *options.temp_path;
        ::unlink(temp.c_str());
        out =
            Fd(OpenRetry(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
    } else {
        out = Fd(CreateTempBeside(path, temp));
    }
    if (!out.ok()) ThrowWriteFailed(path);
    auto drop_temp = [&] {
        out.Reset();
        ::unlink(temp.c_str());
    };
    auto fail = [&]() {
        drop_temp();
        ThrowWriteFailed(path);
    };
    auto step = [&](ReplaceStep s) {
        if (!options.step) return;
        try {
            options.step(s);
        } catch (...) {
            drop_temp();
            throw;
        }
    };
    struct stat old {};
    const bool had_old = ::stat(path.c_str(), &old) == 0;
    if (had_old) ::fchmod(out.get(), old.st_mode & 07777);  // the replacement keeps its mode
    step(ReplaceStep::TempCreated);
    if (!WriteFully(out.get(), data.data(), data.size())) fail();
    step(ReplaceStep::Written);
    if (::fsync(out.get()) != 0) fail();
    if (::close(out.Release()) != 0) fail();
    step(ReplaceStep::TempSynced);

    const auto& backup_path = options.backup_path;
    if (backup_path && had_old) {
        // The previous content becomes the backup under its final name in one rename, so an
        // older backup is only dropped once the new one exists.
        fs::path backup_temp;
        bool backed_up = false;
        for (int attempt = 0; attempt < 100 && !backed_up; ++attempt) {
            backup_temp = TempNameBeside(*backup_path);
            if (::link(path.c_str(), backup_temp.c_str()) == 0) {
                backed_up = ::rename(backup_temp.c_str(), backup_path->c_str()) == 0;
                if (!backed_up) {
                    ::unlink(backup_temp.c_str());
                    break;
                }
            } else if (errno != EEXIST) {
                break;
            }
        }
        if (!backed_up) {
            // Hard links are not possible everywhere (another file system, FAT): copy.
            Fd src(OpenRetry(path.c_str(), O_RDONLY | O_CLOEXEC));
            backed_up = src.ok() && CopyInto(src.get(), *backup_path);
        }
        if (!backed_up) fail();
        step(ReplaceStep::BackupMade);
    }

    if (::rename(temp.c_str(), path.c_str()) != 0) fail();
    FsyncFolder(path.parent_path());
}

bool AppendLine(const fs::path& path, std::string_view line) {
    try {
        std::string text;
        text.reserve(line.size() + 2);
        text.append(line).append("\r\n");
        Fd fd(OpenRetry(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666));
        if (!fd.ok()) return false;
        if (FlockRetry(fd.get(), LOCK_EX) != 0) return false;
        struct stat st {};
        if (::fstat(fd.get(), &st) != 0) return false;
        if (WriteFully(fd.get(), reinterpret_cast<const std::uint8_t*>(text.data()), text.size())) {
            return true;
        }
        // Never leave half a line for the next writer to continue on (should the cut fail too,
        // nothing more can be done: the append has failed all the same).
        [[maybe_unused]] const int cut = ::ftruncate(fd.get(), st.st_size);
        return false;
    } catch (...) {
        return false;
    }
}

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const fs::path& path) {
    Fd fd(OpenRetry(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.ok()) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    struct stat st {};
    if (::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        bytes.reserve(static_cast<std::size_t>(st.st_size));  // a hint only; we read to the end
    }
    std::uint8_t buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), buf, buf + n);
    }
    return bytes;
}

}  // namespace vdl::platform
