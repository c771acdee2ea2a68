#pragma once
// One directory entry as a search found it: modification time, size, attributes and name,
// copied when the object is made. Disk management keeps lists of them to prune the oldest
// recordings first.
#include <cstdint>
#include <filesystem>
#include <string>

namespace vdl::engine {

class fileobject {
  public:
    // Attribute bits, the values the station has always used.
    static constexpr std::uint32_t kReadOnly = 0x01;
    static constexpr std::uint32_t kHidden = 0x02;  // the name begins with "."
    static constexpr std::uint32_t kDirectory = 0x10;
    static constexpr std::uint32_t kArchive = 0x20;  // any regular file

    fileobject() = default;
    fileobject(std::string name, double time, std::int64_t size, std::uint32_t attributes)
        : Name(std::move(name)), Time(time), Size(size), Attributes(attributes) {}
    // Reads the entry's status once. An entry that vanished or cannot be read keeps its name
    // with time 0 and size 0; nothing is thrown.
    explicit fileobject(const std::filesystem::directory_entry& entry);

    std::string Name;  // the name within its folder
    double Time = 0;   // last modification, station date-time (local)
    std::int64_t Size = 0;
    std::uint32_t Attributes = 0;

    bool IsDirectory() const { return (Attributes & kDirectory) != 0; }
};

}  // namespace vdl::engine
