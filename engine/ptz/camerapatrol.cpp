/*
 * Runs the patrol as a loop: SendPatrolPreset starts a move on a worker thread, EndMove starts the
 * timer when that move is over, and PatrolTimerFired picks the next position and sends again.
 * Moves can overlap, so moves_ counts them and one pair of saved modes serves them together. The
 * patrol keeps a second pair, saved in StartPatrol and written back in StopPatrol. An ended move
 * stays in running_ until a later send or Shutdown removes it.
 */
#include "engine/ptz/camerapatrol.h"

#include <algorithm>
#include <climits>

#include "engine/camera/cameraaddresses.h"
#include "engine/camera/twebcam.h"
#include "engine/helpers/commandtemplate.h"
#include "engine/models/cameramodels.h"

namespace vdl::engine {

namespace {

constexpr int kMakerConnectionType = 3;
constexpr std::uint8_t kMonitorOnly = 255;

int Milliseconds(std::int32_t seconds) {
    // The product is formed in 64 bits and then cut: 3,000,000 seconds would be 3,000,000,000 ms,
    // above INT_MAX, and a negative number becomes 0.
    return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{seconds} * 1000, 0, INT_MAX));
}

}  // namespace

// One running move. ended means that EndMove has counted it off, which can come before its thread
// has finished.
struct CameraPatrol::Move {
    std::unique_ptr<tpatrolcmdthread> thread;
    bool ended = false;
};

CameraPatrol::CameraPatrol(twebcam& camera) : camera_(camera) {
    timer_.setSingleShot(false);
    QObject::connect(&timer_, &QTimer::timeout, [this] { PatrolTimerFired(); });
}

CameraPatrol::~CameraPatrol() { Shutdown(); }

std::optional<std::uint8_t> CameraPatrol::MoveRecordMode() const {
    if (!swapped_) return std::nullopt;
    return move_record_mode_;
}

void CameraPatrol::StartPatrol() {
    const auto s = camera_.Settings();
    if (s->ConnectionType() == kMakerConnectionType || camera_.PatrolRunning) return;
    // A move already running (a schedule's preset) holds the camera at its temporary mode:
    // the patrol saves the real ones.
    saved_mode_ = swapped_ ? move_effective_mode_ : camera_.EffectiveMode();
    saved_record_mode_ = swapped_ ? move_record_mode_ : s->RecordMode();
    camera_.PatrolRunning = true;
    position_ = 1;
    SendPatrolPreset(1);
}

void CameraPatrol::StopPatrol() {
    const auto s = camera_.Settings();
    if (s->ConnectionType() == kMakerConnectionType || !camera_.PatrolRunning) return;
    camera_.PatrolRunning = false;
    // Nothing is joined here: interrupted moves stay in running_, and EndMove still counts them
    // down.
    timer_.stop();
    for (auto& move : running_) move->thread->InterruptRequest();
    position_ = 0;
    camera_.SetEffectiveMode(saved_mode_);
    twebcamsettings copy = *camera_.Settings();
    copy.SetRecordMode(static_cast<std::uint8_t>(saved_record_mode_));
    camera_.ReplaceSettings(copy);
}

void CameraPatrol::SendPatrolPreset(int n) {
    JoinEndedMoves();
    const auto s = camera_.Settings();
    // Without a model or preset template send stays false, but the thread runs all the same, so
    // EndMove still keeps the patrol going.
    PatrolMoveJob job;
    const auto models = camera_.Host().Models();
    const tcameradefinition* model = models ? models->Find(s->ModelName()) : nullptr;
    if (model != nullptr && !model->PresetTemplate().empty()) {
        // For preset 4 on channel 2 the template gets 2 and 4; with channel 0, or without
        // UseChannelTemplate, it gets 4 and 4.
        const int first = s->UseChannelTemplate() && s->Channel() != 0 ? s->Channel() : n;
        const std::string text = ExpandCommandTemplate(model->PresetTemplate(), first, n,
                                                       CameraAddresses(*s).PresetCode(n));
        job.send = true;
        job.request = BuildPtzRequest(s->Address(), text);
        if (s->UseLogin()) {
            job.user = s->LoginUser();
            job.password = s->LoginPassword();
        }
        job.proxy = camera_.Host().Proxy();
    }
    if (s->PatrolMoveDelay() > 0)
        job.dwell = std::chrono::milliseconds(std::max(Milliseconds(s->PatrolMoveDelay()), 1000));

    // The move starts: the first of overlapping moves saves the modes.
    if (moves_++ == 0) {
        // Read before the swap below, or 255 would be saved as the mode to restore.
        move_record_mode_ = s->RecordMode();
        move_effective_mode_ = camera_.EffectiveMode();
    }
    if (job.send) {
        if (s->NoRecordWhilePatrolMoves() && !swapped_) {
            swapped_ = true;
            twebcamsettings copy = *s;
            copy.SetRecordMode(kMonitorOnly);
            camera_.SetSettings(copy);  // the camera's copy only; SaveSettings keeps the real one
            camera_.SetEffectiveMode(kMonitorOnly);
        }
        camera_.PatrolMoving = true;
    }
    auto move = std::make_unique<Move>();
    Move* raw = move.get();
    // The raw pointer stays good when running_ grows, because the vector moves the unique_ptr and
    // not the Move.
    move->thread = std::make_unique<tpatrolcmdthread>(std::move(job), [this, raw] { EndMove(*raw); });
    running_.push_back(std::move(move));
    try {
        raw->thread->Resume();
    } catch (...) {
        // A thread that did not start has no hand-off, so the move is counted off here; otherwise
        // moves_ would stay above 0 and the modes would not come back.
        EndMove(*raw);
    }
}

void CameraPatrol::EndMove(Move& move) {
    // A move can arrive here from its thread's callback and again from Shutdown; a second count
    // would restore the modes too early.
    if (move.ended) return;
    move.ended = true;
    move.thread->SetEnded();
    if (--moves_ == 0) {
        if (swapped_) {
            swapped_ = false;
            // Starts from the current settings, so other changes made during the move survive and
            // just RecordMode is put back.
            twebcamsettings copy = *camera_.Settings();
            copy.SetRecordMode(move_record_mode_);
            camera_.SetSettings(copy);
            camera_.SetEffectiveMode(move_effective_mode_);
        }
        camera_.PatrolMoving = false;
    }
    const int interval = Milliseconds(camera_.Settings()->PatrolInterval());
    // An interval of 0 never fires.
    if (camera_.PatrolRunning && interval > 0) timer_.start(interval);
}

void CameraPatrol::JoinEndedMoves() {
    std::erase_if(running_, [](const std::unique_ptr<Move>& m) {
        return m->ended && m->thread->Finished();
    });
}

void CameraPatrol::PatrolTimerFired() {
    timer_.stop();
    if (!camera_.PatrolRunning) return;
    const auto s = camera_.Settings();
    const int presets = s->PatrolPresets();
    if (s->RandomPatrol()) {
        position_ = presets < 1 ? 1 : std::uniform_int_distribution<int>(1, presets)(random_);
    } else {
        // With 3 presets the order is 1, 2, 3, 1; with none it stays at 1.
        position_ = position_ + 1 > presets ? 1 : position_ + 1;
    }
    SendPatrolPreset(position_);
}

void CameraPatrol::RestartPatrolTimer() {
    // An inactive timer is left alone, so motion during a move does not start the wait early;
    // start() reuses the last interval.
    if (camera_.PatrolRunning && timer_.isActive() && camera_.Settings()->PatrolPauseOnMotion() != 0)
        timer_.start();
}

void CameraPatrol::Shutdown() {
    // Also clears PatrolRunning, so that EndMove below does not start the timer again. Moves sent
    // without a patrol are still ended by the loop.
    StopPatrol();
    // A terminated move's hand-off is dropped: each move is ended here once its thread is gone.
    std::vector<std::unique_ptr<Move>> moves = std::move(running_);
    running_.clear();
    for (auto& move : moves) {
        move->thread->Terminate();
        move->thread->WaitFor();
        EndMove(*move);
    }
}

}  // namespace vdl::engine
