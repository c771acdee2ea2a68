#pragma once
// Counting the frames of a search. Every time stamp of every candidate file is read (a week
// of hour files can take minutes), so the count runs on a worker of its own: after each file
// it hands that file's counts to the main thread, so the bars grow file by file, and every
// 100 stamps it moves the progress bar on. Releasing the worker (a new search, "Sulje") stops
// it at the next stamp.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/thread/td5thread.h"
#include "recordings/format/tmjpgfilereader.h"
#include "recordings/search/searchwindow.h"

namespace vdl::rec {

using SearchCounts = std::array<std::int32_t, kMaxSearchColumns>;

// Reads the stamps of one file from its start into `counts` (stamps of 0 and times outside
// the window are not counted). `every_100` is called after every 100 stamps read; false from
// it stops the count. Returns false when stopped.
bool CountStamps(tmjpgfilereader& reader, const SearchWindow& window, SearchCounts& counts,
                 const std::function<bool()>& every_100);

// The motion-JPEG reader counts both kinds of recording: encoded-video files carry the same
// stamp records, and reading them on the file keeps the reader program out of it.
class SearchScan final : public vdl::platform::Td5Thread {
  public:
    struct Hooks {
        // On the main thread: the counts of one file, in candidate order.
        std::function<void(const SearchCounts& counts)> file_counted;
        // On the main thread: another 100 stamps were read.
        std::function<void()> progress;
        // On the main thread: the count stopped with this failure (a file that cannot be
        // opened); nothing more is counted.
        std::function<void(const std::string& message)> failed;
    };
    SearchScan(std::vector<SearchCandidate> files, SearchWindow window, Hooks hooks);
    ~SearchScan() override;

  protected:
    void Execute() override;

  private:
    std::vector<SearchCandidate> files_;
    SearchWindow window_;
    Hooks hooks_;
};

}  // namespace vdl::rec
