#pragma once
// FTPLOG.txt: the log every FTP upload of the station writes when the FTP settings ask for
// it. Lines are appended in place under the program-wide FTP log lock (shared with the
// cameras' periodic uploads), never loaded and rewritten; a write that fails is dropped.
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace vdl::engine {

class FtpLogFile {
  public:
    static constexpr const char* kFileName = "FTPLOG.txt";

    FtpLogFile(std::mutex& lock, std::filesystem::path file)
        : lock_(lock), file_(std::move(file)) {}
    const std::filesystem::path& File() const { return file_; }
    bool Append(std::string_view line);

  private:
    std::mutex& lock_;
    std::filesystem::path file_;
};

}  // namespace vdl::engine
