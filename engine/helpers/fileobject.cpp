/*
 * Fills a file record from a directory entry, using the error-code forms of the filesystem calls
 * so that a failing query leaves the field's default instead of throwing. The status comes first,
 * since it decides whether the rest is read at all.
 */
#include "engine/helpers/fileobject.h"

#include <chrono>
#include <system_error>

#include "platform/datetime.h"

namespace vdl::engine {

namespace fs = std::filesystem;

fileobject::fileobject(const fs::directory_entry& entry) : Name(entry.path().filename().string()) {
    std::error_code ec;
    const fs::file_status st = entry.status(ec);
    // Leaves before any attribute is set, so a vanished entry carries no bits, not even the hidden
    // one.
    if (ec || !fs::exists(st)) return;
    if (!Name.empty() && Name.front() == '.') Attributes |= kHidden;
    if (fs::is_directory(st)) {
        Attributes |= kDirectory;
    } else {
        Attributes |= kArchive;
        const std::uintmax_t size = entry.file_size(ec);
        if (!ec) Size = static_cast<std::int64_t>(size);
    }
    // Read-only means that nobody may write: one write bit for owner, group or others is enough to
    // clear it.
    if ((st.permissions() & (fs::perms::owner_write | fs::perms::group_write |
                             fs::perms::others_write)) == fs::perms::none) {
        Attributes |= kReadOnly;
    }
    const fs::file_time_type written = entry.last_write_time(ec);
    if (!ec) {
        // File times have their own clock, so they are moved to the system clock and its tick
        // length before the conversion.
        const auto sys = fs::file_time_type::clock::to_sys(written);
        Time = platform::ToDateTime(
            std::chrono::time_point_cast<std::chrono::system_clock::duration>(sys));
    }
}

}  // namespace vdl::engine
