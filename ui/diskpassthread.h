#pragma once
// The thread one disk-management or backup pass runs on. The pass gets a stop test that
// turns true once the owner terminates the thread (at close), and hands its results to the
// main thread itself; the owner asks Finished() before starting the next pass.
#include <functional>
#include <string>

#include "platform/thread/td5thread.h"

namespace vdl::ui {

class DiskPassThread final : public vdl::platform::Td5Thread {
  public:
    using Pass = std::function<void(const std::function<bool()>& stop)>;
    DiskPassThread(std::string name, Pass pass);
    ~DiskPassThread() override;

  protected:
    void Execute() override;

  private:
    Pass pass_;
};

}  // namespace vdl::ui
