/*
 * Maps a file into memory shared with another process and keeps its descriptor open for as long as
 * the view. Mapping drops any earlier view first, and the members are set only after every system
 * call has succeeded, so a failure leaves the object unmapped.
 */
#include "recordings/format/link/sharedmap.h"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/error.h"
#include "platform/home.h"
#include "platform/posixfd.h"

namespace vdl::rec {

void SharedMap::Map(const std::filesystem::path& file, std::size_t size) {
    Unmap();
    platform::Fd fd(platform::OpenRetry(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    struct stat st {};
    if (!fd.ok() || ::fstat(fd.get(), &st) != 0 ||
        (static_cast<std::size_t>(st.st_size) != size &&
         ::ftruncate(fd.get(), static_cast<off_t>(size)) != 0)) {
        throw platform::VdlError("Error creating file mapping : " + std::to_string(errno));
    }
    void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
    if (p == MAP_FAILED) {
        throw platform::VdlError("Error mapping view : " + std::to_string(errno));
    }
    data_ = static_cast<std::uint8_t*>(p);
    size_ = size;
    fd_ = std::move(fd);
}

void SharedMap::Unmap() {
    if (data_) ::munmap(data_, size_);
    data_ = nullptr;
    size_ = 0;
    fd_.Reset();
}

std::filesystem::path SharedMap::FileFor(std::int32_t port) {
    return platform::ProgramFolder() / (std::to_string(port) + ".map");
}

}  // namespace vdl::rec
