#pragma once
// The quick bar's view of the cameras: names, hints, thumbnails and marks by camera number.
// A number that holds no camera has no name, no thumbnail and no motion. Main thread only.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QImage>

namespace vdl::engine {
class twebcammanager;
}

namespace vdl::ui {

class QuickBarCameras {
  public:
    explicit QuickBarCameras(vdl::engine::twebcammanager* manager) : manager_(manager) {}
    void SetManager(vdl::engine::twebcammanager* manager) { manager_ = manager; }
    vdl::engine::twebcammanager* Manager() const { return manager_; }

    int Count() const;
    bool Exists(int camera) const;
    std::optional<std::string> NameOf(int camera) const;
    // Above 0 for a camera of that name.
    int NumberOf(std::string_view name) const;
    // The name, LF CR, the description and LF CR when there is one, the snapshot path.
    std::string HintOf(int camera) const;
    std::optional<QImage> Thumbnail(int camera) const;
    bool Motion(int camera) const;
    std::string WebPageUrl(int camera) const;
    // The marked cameras in ascending number.
    std::vector<int> Marked() const;

  private:
    vdl::engine::twebcammanager* manager_;
};

}  // namespace vdl::ui
