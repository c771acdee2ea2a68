#pragma once
// The preset patrol of one camera: the camera is sent to its presets in turn (or at random),
// dwells at each for the patrol interval, and may wait while it sees motion. Each move runs on
// a tpatrolcmdthread. While a move runs the camera raises no motion alarms (PatrolMoving) and,
// with NoRecordWhilePatrolMoves, only monitors (mode 255); the modes come back when the last of
// overlapping moves ends. The temporary 255 lives in the camera's copy only: webcams.def keeps
// the real RecordMode throughout (MoveRecordMode tells SaveSettings which).
//
// Main thread only. The camera owns the patrol and calls Shutdown from Stop and its destructor.
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include <QTimer>

#include "engine/ptz/tpatrolcmdthread.h"

namespace vdl::engine {

class twebcam;

class CameraPatrol {
  public:
    explicit CameraPatrol(twebcam& camera);
    ~CameraPatrol();
    CameraPatrol(const CameraPatrol&) = delete;
    CameraPatrol& operator=(const CameraPatrol&) = delete;

    void StartPatrol();
    void StopPatrol();
    void SendPatrolPreset(int n);
    void PatrolTimerFired();
    void RestartPatrolTimer();
    // Stops the patrol, ends every move at once (joining its thread) and restores the modes.
    void Shutdown();

    int Position() const { return position_; }
    std::int32_t PatrolSavedMode() const { return saved_mode_; }
    std::int32_t PatrolSavedRecordMode() const { return saved_record_mode_; }
    QTimer& PatrolTimer() { return timer_; }
    // While a move holds the camera at its temporary mode: the RecordMode to store.
    std::optional<std::uint8_t> MoveRecordMode() const;
    int MovesRunning() const { return moves_; }

  private:
    struct Move;
    void EndMove(Move& move);
    void JoinEndedMoves();

    twebcam& camera_;
    QTimer timer_;
    int position_ = 0;
    std::int32_t saved_mode_ = 0;
    std::int32_t saved_record_mode_ = 0;
    // The modes saved by the first of the running moves.
    int moves_ = 0;
    bool swapped_ = false;
    std::uint8_t move_record_mode_ = 0;
    std::uint8_t move_effective_mode_ = 0;
    std::vector<std::unique_ptr<Move>> running_;
    std::mt19937 random_{std::random_device{}()};
};

}  // namespace vdl::engine
