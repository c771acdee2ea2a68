#pragma once
// Main-thread hand-offs that ask the same question at the same time share one. A caller that
// arrives while another caller's hand-off for the same key is queued but has not yet run
// waits for that one's answer instead of queueing its own: the answer is taken after both
// arrived, so it is as fresh as its own would have been, and a burst of viewers of one camera
// costs the main thread one wake-up instead of one each. Any thread but the main thread.
#include <condition_variable>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "platform/thread/td5thread.h"

namespace vdl::remote {

template <class Result>
class SharedHandOff {
  public:
    // take runs on the main thread; its result (or its exception) for every caller of key
    // that joined before it ran.
    Result Run(int key, const std::function<Result()>& take) {
        std::shared_ptr<Round> round;
        bool lead = false;
        {
            std::lock_guard lock(mu_);
            auto& open = open_[key];
            if (!open || open->started) {
                open = std::make_shared<Round>();
                lead = true;
            }
            round = open;
        }
        if (lead) {
            try {
                vdl::platform::Synchronize([&] {
                    {
                        std::lock_guard lock(mu_);
                        round->started = true;
                    }
                    round->result = take();
                });
            } catch (...) {
                round->error = std::current_exception();
            }
            {
                std::lock_guard lock(mu_);
                round->done = true;
                const auto it = open_.find(key);
                if (it != open_.end() && it->second == round) open_.erase(it);
            }
            cv_.notify_all();
        } else {
            std::unique_lock lock(mu_);
            cv_.wait(lock, [&] { return round->done; });
        }
        if (round->error) std::rethrow_exception(round->error);
        return round->result;
    }

  private:
    struct Round {
        bool started = false;
        bool done = false;
        Result result{};
        std::exception_ptr error;
    };
    std::mutex mu_;
    std::condition_variable cv_;
    std::map<int, std::shared_ptr<Round>> open_;
};

}  // namespace vdl::remote
