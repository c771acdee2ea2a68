#pragma once
// A frame road thread for tests and benchmarks that drive a FramePipeline from their own
// thread: never parked, never stopped, and the hand-off runs in place; the road then does its
// file work after it, as a camera's thread does.
#include <chrono>
#include <functional>

#include "engine/camera/framepipeline.h"

namespace vdl::testing {

class InlinePipelineThread : public vdl::engine::PipelineThread {
  public:
    bool Terminated() const override { return false; }
    bool GiveUp() const override { return false; }
    void SuspendSelf() override {}
    void WaitPumping(std::chrono::milliseconds) override {}
    void Synchronize(const std::function<void()>& fn) override { fn(); }
};

}  // namespace vdl::testing
