#pragma once
// The recordings of one camera folder as disk management sees them: the hour files
// ("*.mjpg", then "*.fmpg", names matched without regard to case) with their sizes and
// modification times. Only regular files count: a symbolic link is neither followed nor
// pruned.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace vdl::rec {

struct DiskFileEntry {
    std::string path;
    std::int64_t size = 0;
    std::chrono::system_clock::time_point modified;
};

std::vector<DiskFileEntry> ListRecordingFiles(const std::string& folder);

// Sort order of the entries: oldest modification first (ties by path, so the order is the
// same on every pass).
bool CompareFileDates(const DiskFileEntry& a, const DiskFileEntry& b);

// The thumbnail an encoded-video recording keeps beside it ("name.fmpg.bmp"), empty for other
// files.
std::string CompanionThumbnail(const std::string& recording);

}  // namespace vdl::rec
