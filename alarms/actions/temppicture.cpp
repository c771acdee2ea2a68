/*
 * Reserves a uniquely named picture file by creating it empty, lets CopyFrom fill it and deletes
 * it on destruction. An empty path_ marks a failed reservation and turns the later steps into
 * no-ops.
 */
#include "alarms/actions/temppicture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "engine/helpers/httptime.h"

namespace vdl::alarms {

namespace fs = std::filesystem;

TempPicture::TempPicture(const fs::path& folder, const std::string& prefix,
                         const vdl::platform::Clock& clock) {
    const std::string stamp = vdl::engine::MsSince1970Text(clock);
    for (int n = 1; n <= 1000; ++n) {
        const std::string name =
            prefix + stamp + (n == 1 ? std::string() : "-" + std::to_string(n)) + ".jpg";
        const fs::path candidate = folder / name;
        // O_EXCL makes the test for an existing file and the creation one step, so two actions
        // cannot both get the name.
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            path_ = candidate;
            return;
        }
        // Only a taken name is worth another try.
        if (errno != EEXIST) return;
    }
}

TempPicture::~TempPicture() {
    if (path_.empty()) return;
    std::error_code ec;
    fs::remove(path_, ec);
}

bool TempPicture::CopyFrom(const fs::path& source, std::mutex& lock) {
    if (path_.empty()) return false;
    std::error_code ec;
    std::lock_guard lk(lock);
    if (!fs::is_regular_file(source, ec)) return false;
    // The reserved file already exists, so the copy must overwrite it.
    fs::copy_file(source, path_, fs::copy_options::overwrite_existing, ec);
    return !ec;
}

}  // namespace vdl::alarms
