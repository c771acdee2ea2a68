#pragma once
// A camera's tripwire counter: crossings, debounced to one a second, and an alive entry a
// minute are buffered (at most 1,200 records) and appended once a minute to the day's file
// "TW_ddmmyyyy.dat" in the camera's data folder. The camera makes it when it starts counting
// and frees it once its threads have ended; freeing flushes once more.
//
// Threads: AddCrossing on the camera's acquisition thread; Flush, AddAliveEntry, creation and
// destruction on the main thread. The lock guards the buffer, the count and the last crossing.
#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include <QTimer>

#include "analysis/tripwire/ttripeventrec.h"
#include "platform/clock.h"
#include "platform/datetime.h"

namespace vdl::analysis {

inline constexpr const char* kTripFileCreateFailed = "Laskuritiedoston luonti ei onnistu :";

class ttripcounter {
  public:
    static constexpr int kBufferRecords = 1200;
    static constexpr int kFlushIntervalMs = 60000;
    static constexpr std::chrono::seconds kDebounce{1};

    struct Options {
        vdl::platform::Clock* clock = nullptr;  // the system clock when null
        // Where a flush failure goes (the error log); once per file until a flush succeeds.
        std::function<void(const std::string&)> report;
        bool timer = true;  // tests flush by hand
    };

    ttripcounter(std::filesystem::path folder, Options options);
    explicit ttripcounter(std::filesystem::path folder) : ttripcounter(std::move(folder), {}) {}
    // Stops the timer and flushes once more, without reporting a failure.
    ~ttripcounter();
    ttripcounter(const ttripcounter&) = delete;
    ttripcounter& operator=(const ttripcounter&) = delete;

    void AddCrossing();
    void AddAliveEntry();
    void Flush();

    // folder + "TW_" + ddmmyyyy + ".dat" of today / of the date.
    std::filesystem::path DayFileName() const;
    static std::filesystem::path TripCounterFileName(const std::filesystem::path& folder,
                                                     const vdl::platform::LocalDateTime& date);

    int Buffered() const;

  private:
    void FlushLocked(bool report);
    void Report(const std::filesystem::path& file);

    const std::filesystem::path folder_;
    vdl::platform::Clock& clock_;
    std::function<void(const std::string&)> report_;
    std::optional<vdl::platform::Clock::MonoTime> last_crossing_;
    mutable std::mutex lock_;
    QTimer timer_;
    int count_ = 0;
    std::array<ttripeventrec, kBufferRecords> buffer_{};
    // The file whose failure was reported; cleared by a flush that succeeds.
    std::filesystem::path reported_;
};

}  // namespace vdl::analysis
