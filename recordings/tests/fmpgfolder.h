#pragma once
// Every record of the .fmpg hour files below a folder, in name order: how the tests and the
// benches read back what a camera recorded.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "recordings/format/fmpgrecordparser.h"

namespace vdl::rec {

struct FmpgFiles {
    std::vector<FmpgRecord> records;
    bool whole = true;  // every file ends with a whole record
};

inline FmpgFiles ReadFmpgFolder(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
        if (e.path().extension() == ".fmpg") files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    FmpgFiles out;
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                              std::istreambuf_iterator<char>()};
        FmpgRecordParser parser;
        parser.Restart(0, false);
        parser.Feed(bytes);
        std::int64_t end = 0;
        while (auto r = parser.Next()) {
            end = r->end;
            out.records.push_back(std::move(*r));
        }
        if (end != static_cast<std::int64_t>(bytes.size())) out.whole = false;
    }
    return out;
}

}  // namespace vdl::rec
