/*
 * Runs one given function on a lower-priority thread; destruction asks it to stop and waits for
 * it.
 */
#include "ui/diskpassthread.h"

namespace vdl::ui {

DiskPassThread::DiskPassThread(std::string name, Pass pass) : pass_(std::move(pass)) {
    SetName(std::move(name));
    SetPriority(vdl::platform::ThreadPriority::kLower);
}

DiskPassThread::~DiskPassThread() {
    Terminate();
    // The running pass still uses pass_ and this object.
    WaitFor();
}

void DiskPassThread::Execute() {
    pass_([this] { return Terminated(); });
}

}  // namespace vdl::ui
