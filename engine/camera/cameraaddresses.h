#pragma once
// The request addresses of one camera, built from its settings record: the still and motion
// picture addresses with their channel, size and quality parts, the home and configuration
// pages, the extra functions and the preset codes, and the login placeholders.
#include <string>
#include <string_view>

#include "engine/camera/twebcamsettings.h"
#include "platform/clock.h"

namespace vdl::engine {

// What SnapshotPath holds for a camera whose "pictures" are a file on this machine.
inline constexpr std::string_view kFileSnapshotPath = "file:\\\\";

class CameraAddresses {
  public:
    // The record is read at every call, not copied: the camera passes its own copy.
    explicit CameraAddresses(const twebcamsettings& settings,
                             const vdl::platform::Clock& clock = vdl::platform::SystemClock())
        : s_(settings), clock_(clock) {}

    // "http://" + Address, cut to 134 characters, + "/".
    std::string HostPart() const;
    std::string SnapshotUrl() const;
    std::string MotionUrl() const;
    std::string WebPageUrl() const;
    std::string MapPageUrl() const;
    // Address of extra function n (1..16): empty unless it exists and is enabled; an address
    // that begins with "http:" is taken as it is, anything else is a path on the camera.
    std::string ExtraFunctionUrl(int n) const;
    // Preset code n (1..16); empty for any other n.
    std::string PresetCode(int n) const;

    // Fills the login placeholders in one pass:
    //   "$$" user   "$T" milliseconds since 1970   "$" + anything else: Base64 of the user
    //   "^^" password   "^" + anything else: Base64 of the password
    //   "~" Base64 of user + ":" (cut to 128 characters) + password
    // The character after a lone "$" or "^" is not consumed.
    std::string SubstituteUrlTokens(std::string_view text) const;

  private:
    std::string PictureUrl(const std::string& path, bool file_case) const;

    const twebcamsettings& s_;
    const vdl::platform::Clock& clock_;
};

}  // namespace vdl::engine
