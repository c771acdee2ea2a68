/*
 * Counts frame times per column, file by file, on a worker thread. Execute gives each file fresh
 * counts, has CountStamps fill them and hands them over through Synchronize. The first file that
 * throws ends the whole scan.
 */
#include "recordings/search/searchscan.h"

#include "recordings/format/mjpgfilereader.h"

namespace vdl::rec {

bool CountStamps(tmjpgfilereader& reader, const SearchWindow& window, SearchCounts& counts,
                 const std::function<bool()>& every_100) {
    reader.Rewind();
    // Counting goes into a zeroed copy, so counts already in the caller's window are not added
    // again.
    SearchWindow counting = window;
    counting.counts.fill(0);
    std::int64_t read = 0;
    double t = 0;
    bool stopped = false;
    while (reader.ReadTimestamp(t)) {
        if (t != 0) CountFrame(counting, t);
        if (++read % 100 == 0 && every_100 && !every_100()) {
            stopped = true;
            break;
        }
    }
    for (std::size_t c = 0; c < counts.size(); ++c) counts[c] += counting.counts[c];
    return !stopped;
}

SearchScan::SearchScan(std::vector<SearchCandidate> files, SearchWindow window, Hooks hooks)
    : files_(std::move(files)), window_(window), hooks_(std::move(hooks)) {
    SetName("search count");
}

// Execute uses the members, so the thread must have ended before they are destroyed.
SearchScan::~SearchScan() {
    Terminate();
    WaitFor();
}

void SearchScan::Execute() {
    for (const auto& file : files_) {
        if (Terminated()) return;
        SearchCounts counts{};
        try {
            MjpgFileReader reader(file.path);
            const bool whole = CountStamps(reader, window_, counts, [this] {
                if (Terminated()) return false;
                if (hooks_.progress) Synchronize(hooks_.progress);
                // Asked again because termination may be requested while the hook runs.
                return !Terminated();
            });
            // Counts of a file stopped halfway are dropped here.
            if (!whole) return;
        } catch (const std::exception& e) {
            const std::string message = e.what();
            if (hooks_.failed) Synchronize([&] { hooks_.failed(message); });
            return;
        }
        if (hooks_.file_counted) Synchronize([&] { hooks_.file_counted(counts); });
    }
}

}  // namespace vdl::rec
