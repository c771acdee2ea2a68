#pragma once
// The station's recordings browser back end: the one tdiskthumbmanager, made at start-up with
// the window's button face colour for its icons, and the relay that brings the thumbnail
// worker's results onto the main thread (a queued call to this object, dropped when it goes).
#include <memory>

#include <QObject>

#include "recordings/browser/tdiskthumbmanager.h"

namespace vdl::ui {

class DiskThumbs final : public QObject {
    Q_OBJECT

  public:
    DiskThumbs();
    ~DiskThumbs() override;
    vdl::rec::tdiskthumbmanager& Manager() { return *manager_; }

  private:
    std::unique_ptr<vdl::rec::tdiskthumbmanager> manager_;
};

}  // namespace vdl::ui
