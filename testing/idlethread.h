#pragma once
// An acquisition thread that is there but never fetches anything, for cameras whose frames
// the test or benchmark hands in itself.
#include <memory>

#include "engine/camera/acquisitionthread.h"

namespace vdl::testing {

class IdleAcquisitionThread final : public vdl::engine::AcquisitionThread {
  public:
    void Start() override {}
    void RequestStop(bool) override {}
    void Join() override {}
    bool Finished() const override { return true; }
    bool Suspended() const override { return false; }
    void Resume() override {}
    void ReportStatus(int) override {}
};

// Makes an IdleAcquisitionThread for every camera.
inline vdl::engine::AcquisitionThreadFactory IdleThreads() {
    return [](vdl::engine::twebcam&, vdl::engine::AcquisitionRole) {
        return std::make_unique<IdleAcquisitionThread>();
    };
}

}  // namespace vdl::testing
