#pragma once
// A remote client's own recording player: one open recording and its position, kept across
// the client's requests until its client record goes. The caller holds the client record's
// player lock around every call, so concurrent requests of one client take turns.
#include <cstdint>
#include <memory>
#include <string>

#include "recordings/format/tmjpgfilereader.h"

namespace vdl::remote {

class tracmjpegplayer {
  public:
    tracmjpegplayer() = default;
    ~tracmjpegplayer();
    tracmjpegplayer(const tracmjpegplayer&) = delete;
    tracmjpegplayer& operator=(const tracmjpegplayer&) = delete;

    // Opens path unless it is the file already open (which keeps its position). A name that
    // is neither a motion-JPEG nor an encoded-video recording leaves the player without a
    // reader. Throws when the file cannot be opened.
    void OpenFile(const std::string& path);
    bool HasReader() const { return reader_ != nullptr; }
    const std::string& FileName() const { return name_; }

    // Each writes the frame's JPEG to jpeg and its time to time; false when none came.
    bool NextFrame(std::string& jpeg, double& time);
    bool PreviousFrame(std::string& jpeg, double& time);
    bool FirstFrame(std::string& jpeg, double& time);
    bool LastFrame(std::string& jpeg, double& time);
    void SetPercentage(std::int32_t percent);
    std::int32_t Percent();

  private:
    bool Read(std::string& jpeg, double& time);
    void CloseReader();

    std::string name_;
    std::unique_ptr<vdl::rec::tmjpgfilereader> reader_;
};

}  // namespace vdl::remote
