#pragma once
// A camera's periodic FTP upload: while the camera runs with PeriodicFtp set, its latest
// picture (lastpic.jpg) goes to the FTP server of the FTP settings, round after round, each
// round optionally moving the camera to its upload preset first. The settings, the log switch
// and the preset request are read on the main thread at the start of every round, so a changed
// FTP dialog applies without restarting cameras. A step that runs over its limit (log-on 30 s,
// upload 180 s, log-off 30 s) is interrupted, noted as TIMEOUT in FTPLOG.txt, and the next
// round starts at once. The camera owns the thread and joins it; a stop interrupts any step at
// once.
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>

#include "engine/helpers/ftplogfile.h"
#include "platform/clock.h"
#include "platform/datetime.h"
#include "platform/thread/td5thread.h"

namespace vdl::engine {

class twebcam;

struct FtpStepLimits {
    std::chrono::milliseconds connect{30000};
    std::chrono::milliseconds upload{180000};
    // The wait for the camera to reach its upload preset.
    std::chrono::milliseconds preset_wait{5000};
    std::chrono::milliseconds log_off{30000};
};

class tFTPthread final : public vdl::platform::Td5Thread {
  public:
    static constexpr std::chrono::milliseconds kPresetRequestLimit{15000};
    // How far past a step's limit the FTP client's own limits lie.
    static constexpr std::chrono::milliseconds kClientLimitMargin{1000};

    tFTPthread(twebcam& camera, std::mutex& log_lock, std::filesystem::path log_file,
               FtpStepLimits limits = {},
               vdl::platform::Clock& clock = vdl::platform::SystemClock());
    ~tFTPthread() override;

    // Month, day, hour, minute and second, two digits each (MMDDhhnnss).
    static std::string RemoteStampName(const vdl::platform::LocalDateTime& now);
    // FtpInterval seconds as the wait between rounds: 1,000 ms for 0 (anything up to 992 ms),
    // computed in 64 bits.
    static std::chrono::milliseconds RoundWait(std::int32_t interval_seconds);
    int Rounds() const { return rounds_.load(); }

  protected:
    void Execute() override;

  private:
    struct Round;
    Round MoveToUploadPosition();
    void SendPreset(const Round& round);
    void Upload(const Round& round, bool& timed_out);
    void LogTrail(const Round& round, const std::string& local_file, std::string_view text);
    void LogTimeout(const Round& round);
    std::string Stamp() const;

    twebcam& camera_;
    FtpLogFile log_;
    FtpStepLimits limits_;
    vdl::platform::Clock& clock_;
    std::atomic<int> rounds_{0};
};

}  // namespace vdl::engine
