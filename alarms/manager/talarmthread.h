#pragma once
// One remote alarm action on a worker thread of its own, one step below normal priority. It
// runs the action once with its own copy of the job and swallows whatever the action raises.
// The alarm manager owns every alarm thread and joins it: a thread never frees itself.
#include <chrono>

#include "alarms/actions/alarmactionhost.h"
#include "platform/thread/td5thread.h"

namespace vdl::alarms {

class talarmthread final : public vdl::platform::Td5Thread, public AlarmRun {
  public:
    talarmthread(AlarmAction action, AlarmActionHost& host, AlarmJob job);
    ~talarmthread() override;

    const AlarmJob& Job() const override { return job_; }
    AlarmActionHost& Host() override { return host_; }
    bool Stopping() const override { return Terminated(); }
    bool Pause(std::chrono::milliseconds ms) override;
    vdl::platform::WorkerLoop& ActionLoop() override { return Loop(); }

  protected:
    void Execute() override;

  private:
    AlarmAction action_;
    AlarmActionHost& host_;
    const AlarmJob job_;
};

}  // namespace vdl::alarms
