/*
 * Keeps a registry on disk, with keys as folders and values as files holding a magic, a type byte
 * and the payload. Key paths are split and checked before they are joined to a root folder, and
 * value names are checked before they are joined to a key's folder. Reads validate the header
 * before the payload, and writes replace the whole file by a rename, so a reader meets the old
 * value or the new one. Nothing is cached: each call goes to the file system. Unreadable values
 * come back as an empty result, while failed writes throw.
 */
#include "platform/registry.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/error.h"
#include "platform/posixfd.h"

namespace vdl::platform {

namespace fs = std::filesystem;

namespace {

constexpr std::array<char, 4> kMagic = {'V', 'R', 'E', 'G'};
// The magic and the type byte, 5 bytes: a 3-byte payload makes an 8-byte file.
constexpr std::size_t kHeaderSize = kMagic.size() + 1;
// The leading dot hides a leftover temporary file from ListEntries, and IsValidValueName refuses
// it as a value name.
constexpr const char* kTempPrefix = ".vreg-";

// A variable set to nothing counts as unset, so it cannot produce an empty root path.
const char* NonEmptyEnv(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}


// With size 0 it succeeds without a call, so an empty value is stored as the header alone.
bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool ReadAll(int fd, std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::read(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;  // the file shrank under us
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

struct StoredValue {
    RegistryValueType type;
    std::vector<std::uint8_t> data;
};

// Reads a value file whose payload is at most max_size bytes. A value longer than that is not
// read at all, so a damaged or hostile file cannot make us allocate without bound.
std::optional<StoredValue> LoadValue(const fs::path& folder, std::string_view name,
                                     std::size_t max_size) {
    if (!IsValidValueName(name)) return std::nullopt;
    const fs::path file = folder / std::string(name);
    // O_NOFOLLOW makes the open fail when the value's own name is a symbolic link.
    Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (fd.get() < 0) return std::nullopt;
    struct stat st {};
    // Asked of the open descriptor, so type and size belong to the file being read even if a
    // rename replaces the name meanwhile.
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    const auto file_size = static_cast<std::uint64_t>(st.st_size);
    // The first test must come first: for a 3-byte file the unsigned subtraction would wrap to a
    // huge number. With max_size 10, files of 5 to 15 bytes pass.
    if (file_size < kHeaderSize || file_size - kHeaderSize > max_size) return std::nullopt;
    std::array<std::uint8_t, kHeaderSize> header{};
    if (!ReadAll(fd.get(), header.data(), header.size())) return std::nullopt;
    if (std::memcmp(header.data(), kMagic.data(), kMagic.size()) != 0) return std::nullopt;
    const std::uint8_t type = header[kMagic.size()];
    // Checked before the cast below, so a StoredValue holds one of these two types and no other.
    if (type != static_cast<std::uint8_t>(RegistryValueType::String) &&
        type != static_cast<std::uint8_t>(RegistryValueType::Binary)) {
        return std::nullopt;
    }
    StoredValue v{static_cast<RegistryValueType>(type),
                  std::vector<std::uint8_t>(static_cast<std::size_t>(file_size - kHeaderSize))};
    if (!v.data.empty() && !ReadAll(fd.get(), v.data.data(), v.data.size())) return std::nullopt;
    return v;
}

[[noreturn]] void ThrowWriteFailed(std::string_view name) {
    throw VdlError("Rekisteriarvon tallennus epäonnistui: " + std::string(name));
}

// Temporary file beside the value, written whole and synced, then renamed over the value;
// the folder is synced so the rename itself survives a power cut.
void StoreValue(const fs::path& folder, std::string_view name, RegistryValueType type,
                std::span<const std::uint8_t> data, unsigned mode) {
    if (!IsValidValueName(name) || data.size() > kMaxRegistryValueSize) ThrowWriteFailed(name);
    // In the value's own folder, so the rename stays within one file system and can replace the
    // value in one step.
    std::string tmpl = (folder / (std::string(kTempPrefix) + "XXXXXX")).string();
    // mkostemp fills in the X characters in place; from here on tmpl is the real name that the
    // rename and the unlink use.
    Fd fd(::mkostemp(tmpl.data(), O_CLOEXEC));
    if (fd.get() < 0) ThrowWriteFailed(name);
    std::array<std::uint8_t, kHeaderSize> header{};
    std::memcpy(header.data(), kMagic.data(), kMagic.size());
    header[kMagic.size()] = static_cast<std::uint8_t>(type);
    // The order matters: the data is synced and the close has succeeded before the rename makes
    // the file visible. The first failure skips the rest, so the old value stays as it was.
    const bool ok = ::fchmod(fd.get(), static_cast<mode_t>(mode)) == 0 &&
                    WriteAll(fd.get(), header.data(), header.size()) &&
                    WriteAll(fd.get(), data.data(), data.size()) && ::fsync(fd.get()) == 0 &&
                    fd.Close() && ::rename(tmpl.c_str(), (folder / std::string(name)).c_str()) == 0;
    if (!ok) {
        ::unlink(tmpl.c_str());
        ThrowWriteFailed(name);
    }
    // Best effort: the new value is already in place, so a folder that cannot be opened or synced
    // is not reported as a failed write.
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) ::fsync(dir.get());
}

// An empty key path has no parts and gives the root folder itself.
std::optional<fs::path> KeyFolder(RegistryRoot root, std::string_view key_path) {
    auto parts = SplitKeyPath(key_path);
    if (!parts) return std::nullopt;
    fs::path folder = RegistryRootFolder(root);
    for (const auto& p : *parts) folder /= p;
    return folder;
}

// Names starting with a dot are left out. A folder that cannot be read gives an empty list, and an
// error partway ends the listing with the names found so far.
std::vector<std::string> ListEntries(const fs::path& folder, bool want_folders) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        std::error_code type_ec;
        const bool is_folder = it->is_directory(type_ec);
        if (type_ec) continue;
        if (want_folders ? is_folder : it->is_regular_file(type_ec) && !type_ec) {
            names.push_back(name);
        }
    }
    // Directory order is unspecified; sorting gives callers a stable one.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// The environment is read on each call, first match winning. The VARDOLIN variables name the
// registry folder itself, while XDG_CONFIG_HOME and HOME get a subfolder appended.
fs::path RegistryRootFolder(RegistryRoot root) {
    if (root == RegistryRoot::Machine) {
        if (const char* v = NonEmptyEnv("VARDOLIN_REGISTRY_MACHINE")) return v;
        return "/etc/vardolin/registry";
    }
    if (const char* v = NonEmptyEnv("VARDOLIN_REGISTRY_USER")) return v;
    if (const char* x = NonEmptyEnv("XDG_CONFIG_HOME")) return fs::path(x) / "vardolin/registry";
    const char* home = NonEmptyEnv("HOME");
    return fs::path(home ? home : "/tmp") / ".config/vardolin/registry";
}

// Either slash separates, and one leading separator is dropped: "\Software\App" gives "Software"
// and "App". An empty path gives an empty list, which differs from nullopt, the answer for a
// malformed path.
std::optional<std::vector<std::string>> SplitKeyPath(std::string_view key_path) {
    auto is_sep = [](char c) { return c == '\\' || c == '/'; };
    if (!key_path.empty() && is_sep(key_path.front())) key_path.remove_prefix(1);
    std::vector<std::string> parts;
    if (key_path.empty()) return parts;
    std::size_t start = 0;
    while (true) {
        std::size_t end = start;
        while (end < key_path.size() && !is_sep(key_path[end])) ++end;
        const std::string_view part = key_path.substr(start, end - start);
        // Refusing "." and ".." keeps the joined path from climbing out of the root. An empty part
        // comes from a doubled or trailing separator: in "a/" the second part starts at the end of
        // the text, so the path is refused.
        if (part.empty() || part == "." || part == ".." || part.size() > 255 ||
            part.find('\0') != std::string_view::npos) {
            return std::nullopt;
        }
        parts.emplace_back(part);
        if (end == key_path.size()) break;
        start = end + 1;
    }
    return parts;
}

// Refusing a slash keeps the name to one path component, and the leading dot test covers "." and
// ".." too. A backslash is allowed here, though it separates parts in a key path.
bool IsValidValueName(std::string_view name) {
    return !name.empty() && name.size() <= 255 && name.front() != '.' &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

RegistryKey::RegistryKey(RegistryRoot root, std::string_view key_path, bool create)
    : mode_(root == RegistryRoot::User ? 0600 : 0644) {
    auto folder = KeyFolder(root, key_path);
    if (!folder) throw VdlError(kRegistryOpenFailed);
    std::error_code ec;
    if (create) fs::create_directories(*folder, ec);
    // The first ec is from creating the folders and must be tested before is_directory overwrites
    // it; the last one is from is_directory itself.
    if (ec || !fs::is_directory(*folder, ec) || ec) throw VdlError(kRegistryOpenFailed);
    folder_ = std::move(*folder);
}

std::optional<std::vector<std::uint8_t>> RegistryKey::ReadBinary(std::string_view name,
                                                                 std::size_t max_size) const {
    auto v = LoadValue(folder_, name, max_size);
    // A value of the other type reads the same as one that is absent.
    if (!v || v->type != RegistryValueType::Binary) return std::nullopt;
    return std::move(v->data);
}

RegistryRead RegistryKey::ReadBinaryInto(std::string_view name,
                                         std::span<std::uint8_t> dest) const {
    // Asked first to tell Missing from Failed: a value that exists but is longer than dest,
    // damaged or a string is Failed. In both cases dest is left untouched.
    if (!ValueExists(name)) return RegistryRead::Missing;
    auto v = ReadBinary(name, dest.size());
    if (!v) return RegistryRead::Failed;
    // A shorter value changes only the front of dest: 600 bytes read into 608 leave the last 8 as
    // the caller set them.
    if (!v->empty()) std::memcpy(dest.data(), v->data(), v->size());
    return RegistryRead::Ok;
}

void RegistryKey::WriteBinary(std::string_view name, std::span<const std::uint8_t> data) {
    StoreValue(folder_, name, RegistryValueType::Binary, data, mode_);
}

std::optional<std::string> RegistryKey::ReadString(std::string_view name) const {
    auto v = LoadValue(folder_, name, kMaxRegistryValueSize);
    if (!v || v->type != RegistryValueType::String) return std::nullopt;
    return std::string(v->data.begin(), v->data.end());
}

void RegistryKey::WriteString(std::string_view name, std::string_view value) {
    StoreValue(folder_, name, RegistryValueType::String,
               std::span(reinterpret_cast<const std::uint8_t*>(value.data()), value.size()), mode_);
}

std::optional<RegistryValueType> RegistryKey::ValueType(std::string_view name) const {
    // Loads the payload as well, so a file that could not be read as a value has no type either.
    auto v = LoadValue(folder_, name, kMaxRegistryValueSize);
    if (!v) return std::nullopt;
    return v->type;
}

// Looks at the name and the file type only, not the header, so a damaged value still exists and
// can be deleted. lstat does not follow a symbolic link, so a link is no value.
bool RegistryKey::ValueExists(std::string_view name) const {
    if (!IsValidValueName(name)) return false;
    struct stat st {};
    return ::lstat((folder_ / std::string(name)).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool RegistryKey::DeleteValue(std::string_view name) {
    // Also false for a subkey of that name, since a folder is not a regular file.
    if (!ValueExists(name)) return false;
    return ::unlink((folder_ / std::string(name)).c_str()) == 0;
}

std::vector<std::string> RegistryKey::ValueNames() const {
    return ListEntries(folder_, false);
}

std::vector<std::string> RegistryKey::SubKeyNames() const {
    return ListEntries(folder_, true);
}

// A malformed path counts as a key that does not exist.
bool KeyExists(RegistryRoot root, std::string_view key_path) {
    auto folder = KeyFolder(root, key_path);
    std::error_code ec;
    return folder && fs::is_directory(*folder, ec);
}

bool DeleteKey(RegistryRoot root, std::string_view key_path) {
    auto parts = SplitKeyPath(key_path);
    // An empty path would mean the root folder and everything in it, so it is refused along with
    // malformed ones.
    if (!parts || parts->empty()) throw VdlError("Rekisteriavaimen poisto epäonnistui");
    auto folder = KeyFolder(root, key_path);
    std::error_code ec;
    // symlink_status does not follow a link, so a key folder that is itself a link gives false and
    // is left alone.
    if (!fs::is_directory(fs::symlink_status(*folder, ec))) return false;
    // Takes subkeys and values with it. It is not atomic: when it fails, part of the key may
    // already be gone.
    fs::remove_all(*folder, ec);
    if (ec) throw VdlError("Rekisteriavaimen poisto epäonnistui");
    return true;
}

}  // namespace vdl::platform
