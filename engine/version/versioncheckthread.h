#pragma once
// One version check on a one-shot worker thread of its own: its own loop and client, the
// outcome handed to the main thread through OnTerminate. The owner terminates and joins it;
// a terminated check ends its request at once and reports failed.
#include <functional>

#include "engine/version/versioncheck.h"
#include "platform/thread/td5thread.h"

namespace vdl::engine {

class VersionCheckThread final : public vdl::platform::Td5Thread {
  public:
    // done runs on the main thread with the outcome, also after a terminate.
    VersionCheckThread(VersionRequest request, std::string stamp_digits,
                       std::function<void(const VersionOutcome&)> done);
    ~VersionCheckThread() override;

  protected:
    void Execute() override;

  private:
    VersionRequest request_;
    std::string stamp_digits_;
    VersionOutcome outcome_;
};

}  // namespace vdl::engine
