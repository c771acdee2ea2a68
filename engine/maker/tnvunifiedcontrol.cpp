/*
 * Serves the driver's named properties and pictures from one ControlStream. Connect builds the
 * address from the plain fields, so host, login and path must be set before it. Two atomic
 * switches, both off at first, gate the output: events_ lets the new-picture event through, and
 * buffer_on_ lets pictures be fetched.
 */
#include "engine/maker/tnvunifiedcontrol.h"

#include <algorithm>
#include <cstring>

#include "engine/maker/controlproperty.h"
#include "platform/bmpcodec.h"

namespace vdl::engine::maker {

namespace {
constexpr std::size_t kFileHeader = 14;
}

// An unknown name is ignored, and a value of the wrong kind leaves the field as it was.
void TnvUnifiedControl::SetProperty(std::string_view name, const ControlValue& value) {
    struct Int {
        std::string_view name;
        std::int32_t TnvUnifiedControl::*field;
    };
    static constexpr Int kInts[] = {
        {"ID", &TnvUnifiedControl::ID},
        {"HttpPort", &TnvUnifiedControl::HttpPort},
        {"RegisterPort", &TnvUnifiedControl::RegisterPort},
        {"ControlPort", &TnvUnifiedControl::ControlPort},
        {"StreamingPort", &TnvUnifiedControl::StreamingPort},
        {"AutoReconnect", &TnvUnifiedControl::AutoReconnect},
        {"MediaType", &TnvUnifiedControl::MediaType},
        {"ASEControlPort", &TnvUnifiedControl::ASEControlPort},
    };
    for (const auto& p : kInts) {
        if (p.name == name) return AssignProperty(this->*p.field, value);
    }
    if (name == "MediaSource") return AssignProperty(MediaSource, value);
    if (name == "MediaUsername") return AssignProperty(MediaUsername, value);
    if (name == "MediaPassword") return AssignProperty(MediaPassword, value);
    if (name == "StreamPath") return AssignProperty(StreamPath, value);
}

void TnvUnifiedControl::Connect(std::int32_t /*mode*/) {
    stream_.Open(ControlStreamUrl(MediaSource, StreamPath, MediaUsername, MediaPassword), [this] {
        // The switch is read for each picture, so events can be turned on or off while the stream
        // runs.
        if (events_.load() && OnNewImage) OnNewImage();
    });
}

void TnvUnifiedControl::Disconnect() {
    stream_.Close();
}

streams::DecodedFrame TnvUnifiedControl::Picture() {
    if (!buffer_on_.load()) return {};
    return stream_.Latest();
}

std::size_t TnvUnifiedControl::GetCurrentImage(std::uint8_t* buffer, std::size_t size) {
    if (!buffer_on_.load() || buffer == nullptr) return 0;
    const auto frame = stream_.Latest();
    if (frame.IsNull()) return 0;
    const QImage picture = frame.Full();
    if (picture.isNull()) return 0;
    const auto bmp = vdl::platform::WriteBmp(picture);
    // A 640x480 picture of 24 bits makes a file of 921,654 bytes, of which 921,640 remain without
    // the file header.
    if (bmp.size() <= kFileHeader) return 0;
    // A buffer that is too small gets a cut picture, which DibToBmFile then refuses for its
    // missing rows.
    const std::size_t n = std::min(size, bmp.size() - kFileHeader);
    std::memcpy(buffer, bmp.data() + kFileHeader, n);
    return n;
}

}  // namespace vdl::engine::maker
