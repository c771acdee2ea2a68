#pragma once
// The reader link's shared memory: the file "<command port>.map" in the program folder, mapped
// whole with MAP_SHARED by the station and by its reader program, which thereby see the same
// bytes. The file is left in place afterwards and reused by the next reader on that port.
#include <cstdint>
#include <filesystem>
#include <span>

#include "recordings/format/link/linksocket.h"

namespace vdl::rec {

class SharedMap {
  public:
    SharedMap() = default;
    ~SharedMap() { Unmap(); }
    SharedMap(const SharedMap&) = delete;
    SharedMap& operator=(const SharedMap&) = delete;

    // Opens (creating when missing) and maps size bytes of the file. Throws VdlError
    // "Error creating file mapping : <errno>" when the file cannot be opened or sized, and
    // "Error mapping view : <errno>" when it cannot be mapped.
    void Map(const std::filesystem::path& file, std::size_t size);
    // Unmaps the view and closes the file; safe to call twice.
    void Unmap();

    std::span<std::uint8_t> View() const { return {data_, size_}; }
    bool Mapped() const { return data_ != nullptr; }

    // The backing file of a port's shared memory in the program folder.
    static std::filesystem::path FileFor(std::int32_t port);

  private:
    platform::Fd fd_;  // any descriptor: here the backing file
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace vdl::rec
