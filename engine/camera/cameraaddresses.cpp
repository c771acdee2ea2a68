/*
 * Builds a camera's addresses as text from its settings, read afresh at every call. The two
 * picture addresses share PictureUrl, which joins the host, path and option parts, expands the
 * channel template and fills the login placeholders last. The page and extra function addresses
 * skip both of those steps, so a placeholder in them stays as written.
 */
#include "engine/camera/cameraaddresses.h"

#include "engine/helpers/commandtemplate.h"
#include "engine/helpers/httptime.h"
#include "engine/helpers/pathtext.h"

namespace vdl::engine {

namespace {
constexpr std::size_t kMaxHostChars = 134;
constexpr std::size_t kMaxUserColonChars = 128;

std::string LowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}
}  // namespace

std::string CameraAddresses::HostPart() const {
    return CutChars("http://" + s_.Address(), kMaxHostChars) + "/";
}

std::string CameraAddresses::PictureUrl(const std::string& path, bool file_case) const {
    const bool templated = s_.UseChannelTemplate();
    const int channel = s_.Channel();
    std::string url;
    if (file_case && path == kFileSnapshotPath) {
        url = CutChars(std::string(kFileSnapshotPath) + s_.Address(), kMaxHostChars);
    } else {
        const std::string channel_part =
            templated ? ExpandCommandTemplate(s_.ChannelTemplate(), channel, 0, "") : "";
        std::string size_part;
        if (s_.VariableSize()) {
            // Any number but 1 and 3 takes the medium part, so an unexpected value in the record
            // still gives a usable address.
            switch (s_.Size()) {
                case 1:
                    size_part = s_.SmallSizePart();
                    break;
                case 3:
                    size_part = s_.LargeSizePart();
                    break;
                default:
                    size_part = s_.MediumSizePart();
            }
        }
        std::string quality_part;
        if (s_.VariableQuality()) {
            switch (s_.Quality()) {
                case 1:
                    quality_part = s_.LowQualityPart();
                    break;
                case 3:
                    quality_part = s_.HighQualityPart();
                    break;
                default:
                    quality_part = s_.NormalQualityPart();
            }
        }
        url = HostPart() + path + channel_part + size_part + quality_part;
    }
    // This pass covers the whole address, so channel codes in the path, size and quality parts are
    // expanded too. It must come before the login is filled in: a user name or password that looks
    // like a template code would otherwise be changed.
    if (templated) url = ExpandCommandTemplate(url, channel, 0, "");
    return SubstituteUrlTokens(url);
}

std::string CameraAddresses::SnapshotUrl() const {
    return PictureUrl(s_.SnapshotPath(), true);
}

std::string CameraAddresses::MotionUrl() const {
    return PictureUrl(s_.StreamPath(), false);
}

std::string CameraAddresses::WebPageUrl() const {
    return HostPart() + s_.HomePagePath();
}

std::string CameraAddresses::MapPageUrl() const {
    return HostPart() + s_.ConfigPagePath();
}

std::string CameraAddresses::ExtraFunctionUrl(int n) const {
    if (n < 1 || n > twebcamsettings::kExtraFunctionCount) return {};
    const textrafunctionrec entry = s_.ExtraFunction(n);
    if (!entry.Enabled()) return {};
    const std::string url = entry.Url();
    // Compared without regard to case, so "HTTP:" counts as well. A text shorter than five
    // characters is simply compared whole and becomes a path on the camera.
    if (LowerAscii(url.substr(0, 5)) == "http:") return url;
    return HostPart() + url;
}

std::string CameraAddresses::PresetCode(int n) const {
    return s_.Preset(n);
}

// Text put in is not scanned again, so a "$" inside the password stays as it is. With user "ab",
// "$$-$" gives "ab-YWI=": the pair becomes the plain name, the last "$" its Base64.
std::string CameraAddresses::SubstituteUrlTokens(std::string_view text) const {
    const std::string user = s_.LoginUser();
    const std::string password = s_.LoginPassword();
    std::string out;
    out.reserve(text.size() + 32);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The NUL stands for the end of the text, which makes a closing "$" or "^" a lone one.
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (c == '$') {
            if (next == '$') {
                out += user;
                ++i;
            } else if (next == 'T') {
                out += MsSince1970Text(clock_);
                ++i;
            } else {
                out += Base64Text(user);
            }
        } else if (c == '^') {
            if (next == '^') {
                out += password;
                ++i;
            } else {
                out += Base64Text(password);
            }
        } else if (c == '~') {
            out += Base64Text(CutChars(user + ":", kMaxUserColonChars) + password);
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace vdl::engine
