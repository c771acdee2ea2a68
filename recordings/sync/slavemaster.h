#pragma once
// The player's side of synchronised playback: up to four slave players, each reached through
// its pair of mailbox flags (request, reply), each with the time of the next frame it waits to
// show. Every exchange waits at most the reply limit (5 s): a slave that does not answer counts
// as having nothing to show (time 0) until the next seek. While the player closes, a waiting
// operation gives up at once and leaves the rest undone.
#include <array>
#include <chrono>
#include <functional>
#include <optional>

#include "recordings/sync/slavesync.h"
#include "recordings/sync/tefnsystem.h"

namespace vdl::rec {

inline constexpr const char* kTooManySlaves = "Liian monta esitystä yhtä aikaa";
inline constexpr const char* kCameraAlreadyOpen = "Kamera on jo avattu";

// The request and reply flags of the four slave places.
struct ReaderChannels {
    std::array<int, 4> request{};
    std::array<int, 4> reply{};
};
// Allocates, for place 1 to 4 in turn, the request flag and then the reply flag.
ReaderChannels AllocateReaderChannels(tefnsystem& mailbox);

class SlaveMaster final : public SlaveSync {
  public:
    static constexpr int kMaxSlaves = 4;

    struct Hooks {
        // Makes the slave window of place k (1..4) for the camera, listening on the place's
        // flags; removes it again.
        std::function<void(int place, int camera)> create;
        std::function<void(int place)> destroy;
        // Serves the caller's loop once while waiting for a reply.
        std::function<void()> pump;
        // True once the player is closing.
        std::function<bool()> closing;
    };

    SlaveMaster(tefnsystem& mailbox, ReaderChannels channels, Hooks hooks,
                std::chrono::milliseconds reply_limit = std::chrono::seconds(5));

    // "Lisää valittu kamera": "" when the camera was added (its window made and positioned
    // at the time), else the message to show.
    std::string AddSlave(int camera, int own_camera, double current_time);

    int Count() const override { return count_; }
    void SyncToTime(double time) override;
    int EarliestNextPlayer(double own_next) const override;
    void StepSlave(int k) override;
    void CloseSlaves() override;

    double NextTime(int k) const { return next_[static_cast<std::size_t>(k - 1)]; }
    int CameraOf(int k) const { return camera_[static_cast<std::size_t>(k - 1)]; }

  private:
    // The reply to one request of slave k; none when the player is closing. A slave that does
    // not answer in time gives a reply of time 0.
    std::optional<tefnmsgrec> Exchange(int k, std::uint8_t command, double time,
                                       bool may_give_up = true);

    tefnsystem& mailbox_;
    ReaderChannels channels_;
    Hooks hooks_;
    std::chrono::milliseconds reply_limit_;
    int count_ = 0;
    std::array<int, kMaxSlaves> camera_{};
    std::array<double, kMaxSlaves> next_{};
    std::uint32_t serial_ = 0;
    bool in_exchange_ = false;
};

}  // namespace vdl::rec
