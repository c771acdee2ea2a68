#pragma once
// A temporary copy of a camera picture for one alarm action ("malm", "oalm" or "alm" +
// milliseconds since 1970 + ".jpg" in the camera's data folder), deleted when the action ends.
// The name is taken by creating the file exclusively, so two actions that start in the same
// millisecond get different files ("-2", "-3", ... is added to the later ones).
#include <filesystem>
#include <mutex>
#include <string>

#include "platform/clock.h"

namespace vdl::alarms {

class TempPicture {
  public:
    // Takes a fresh name in folder; Path() is empty when none could be created.
    TempPicture(const std::filesystem::path& folder, const std::string& prefix,
                const vdl::platform::Clock& clock);
    ~TempPicture();
    TempPicture(const TempPicture&) = delete;
    TempPicture& operator=(const TempPicture&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // Copies source over the file while holding lock (the camera's lock, which the frame
    // road holds while it writes the camera's pictures). False when the source is missing or
    // the copy failed.
    bool CopyFrom(const std::filesystem::path& source, std::mutex& lock);

  private:
    std::filesystem::path path_;
};

}  // namespace vdl::alarms
