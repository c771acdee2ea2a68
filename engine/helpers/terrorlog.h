#pragma once
// A line log (errors, alarms, events, debug output): a text file to which several threads add
// one line at a time. Each entry is appended in place ("\r\n" line ends, as the station's logs
// have always had), so an entry costs the same however long the log has grown, and a failed
// write can never lose what the file already holds. Write failures are swallowed: logging
// must not end a command or a camera thread.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vdl::engine {

class terrorlog {
  public:
    terrorlog() = default;
    terrorlog(const terrorlog&) = delete;
    terrorlog& operator=(const terrorlog&) = delete;

    // 0 at creation; the main window switches the log on. Read by every thread.
    std::atomic<std::uint8_t> Enabled{0};

    std::string FileName() const;
    void SetFileName(std::string_view file_name);

    // Nothing unless the log is enabled and named. Returns false when the write failed
    // (disk full, no such folder); never throws.
    bool Add(std::string_view line);
    // All lines in one write, so no other entry lands between them.
    bool AddLines(const std::vector<std::string>& lines);

  private:
    mutable std::mutex Lock;
    std::string file_name_;
};

}  // namespace vdl::engine
