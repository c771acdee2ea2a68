/*
 * Turns each operation of the player into request and reply records passed through the mailbox.
 * Seeks, steps and closes go through Exchange, which polls until the matching reply, a give-up or
 * the time limit. The reply times kept in next_ tell which slave is due: EarliestNextPlayer picks
 * the smallest, and StepSlave replaces it with the slave's following one. Places count from 1 and
 * the arrays from 0, hence the k - 1 throughout.
 */
#include "recordings/sync/slavemaster.h"

namespace vdl::rec {

// On a fresh mailbox place 1 gets flags 1 and 2, and place 4 gets 7 and 8. Each call uses up eight
// flags for good.
ReaderChannels AllocateReaderChannels(tefnsystem& mailbox) {
    ReaderChannels c;
    for (std::size_t k = 0; k < c.request.size(); ++k) {
        c.request[k] = mailbox.AllocFlag();
        c.reply[k] = mailbox.AllocFlag();
    }
    return c;
}

SlaveMaster::SlaveMaster(tefnsystem& mailbox, ReaderChannels channels, Hooks hooks,
                         std::chrono::milliseconds reply_limit)
    : mailbox_(mailbox), channels_(channels), hooks_(std::move(hooks)), reply_limit_(reply_limit) {}

std::optional<tefnmsgrec> SlaveMaster::Exchange(int k, std::uint8_t command, double time,
                                                bool may_give_up) {
    // A handler run from inside a wait (a click, a tick) must not start an exchange of its
    // own: it would take or clear the reply the outer wait is for. It gives up instead.
    if (in_exchange_) return std::nullopt;
    // Resets the flag on every way out, also when pump or the mailbox throws; left set, it would
    // make every later exchange return nothing.
    struct Busy {
        bool& flag;
        explicit Busy(bool& f) : flag(f) { flag = true; }
        ~Busy() { flag = false; }
    } busy(in_exchange_);
    const auto place = static_cast<std::size_t>(k - 1);
    const int reply = channels_.reply[place];
    tefnmsgrec request;
    request.command = command;
    request.request_time = time;
    request.serial = ++serial_;
    // A reply that came after an earlier timeout may still be signalled here.
    mailbox_.ClearFlag(reply);
    mailbox_.PostRecord(request, channels_.request[place]);
    // One deadline covers the whole loop, so skipping stale answers does not lengthen the wait.
    const auto deadline = std::chrono::steady_clock::now() + reply_limit_;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        const auto wait =
            mailbox_.WaitFlag(reply, hooks_.pump, std::max(left, std::chrono::milliseconds(0)),
                              may_give_up ? hooks_.closing : std::function<bool()>{});
        if (wait == tefnsystem::Wait::GaveUp) return std::nullopt;
        if (wait == tefnsystem::Wait::TimedOut) {
            tefnmsgrec none = request;
            none.reply_time = 0;
            none.status = kStatusNotFound;
            return none;
        }
        const tefnmsgrec answer = mailbox_.TakeRecord(reply);
        if (answer.serial == request.serial) return answer;
        // A late answer to an earlier request: not this one's.
    }
}

std::string SlaveMaster::AddSlave(int camera, int own_camera, double current_time) {
    if (count_ >= kMaxSlaves) return kTooManySlaves;
    if (camera == own_camera) return kCameraAlreadyOpen;
    for (int k = 1; k <= count_; ++k)
        if (CameraOf(k) == camera) return kCameraAlreadyOpen;
    // The place is taken before the exchange: if the seek gives up, the slave stays attached with
    // next time 0 and the result is still "".
    const int k = ++count_;
    const auto place = static_cast<std::size_t>(k - 1);
    camera_[place] = camera;
    next_[place] = 0;
    if (hooks_.create) hooks_.create(k, camera);
    const auto seek = Exchange(k, kSeekToTime, current_time);
    if (!seek) return "";
    next_[place] = seek->reply_time;
    if (next_[place] != 0) Exchange(k, kShowNextFrame, next_[place]);
    return "";
}

void SlaveMaster::SyncToTime(double time) {
    // Every slave is seeked: one without a frame there does not keep the others where they were.
    for (int k = 1; k <= count_; ++k) {
        const auto place = static_cast<std::size_t>(k - 1);
        const auto seek = Exchange(k, kSeekToTime, time);
        // No value means closing or a nested call, which would stop the remaining slaves as well;
        // a timeout gives time 0 and the loop goes on.
        if (!seek) return;
        next_[place] = seek->reply_time;
        if (next_[place] != 0 && !Exchange(k, kShowNextFrame, next_[place])) return;
    }
}

int SlaveMaster::EarliestNextPlayer(double own_next) const {
    int best_k = 0;
    double best = own_next;
    for (int j = 1; j <= count_; ++j) {
        const double t = next_[static_cast<std::size_t>(j - 1)];
        // Strictly earlier, so a tie goes to the player, then to the lower place: own 10 with
        // slaves 0, 9.5, 9.5 gives 2.
        if (t > 0 && t < best) {
            best_k = j;
            best = t;
        }
    }
    return best_k;
}

void SlaveMaster::StepSlave(int k) {
    // Place 0, the player's own turn, falls out here.
    if (k < 1 || k > count_) return;
    const auto place = static_cast<std::size_t>(k - 1);
    if (const auto step = Exchange(k, kShowNextFrame, next_[place])) next_[place] = step->reply_time;
}

void SlaveMaster::CloseSlaves() {
    for (int k = 1; k <= count_; ++k) {
        // The closing hook is not consulted here, so the slave gets up to the reply limit to
        // answer before destroy runs.
        Exchange(k, kCloseSlave, 0, false);
        if (hooks_.destroy) hooks_.destroy(k);
        camera_[static_cast<std::size_t>(k - 1)] = 0;
        next_[static_cast<std::size_t>(k - 1)] = 0;
    }
    count_ = 0;
}

}  // namespace vdl::rec
