/*
 * Serves the driver's named properties and pictures from one ControlStream. SetProperty fills
 * plain fields, Connect reads the host, login and path from them, and each picture that arrives
 * raises OnNewVideo on the reader thread. The driver then fetches the picture either decoded or
 * through GetImage as bytes.
 */
#include "engine/maker/tvitaminctrl.h"

#include "engine/maker/controlproperty.h"
#include "platform/bmpcodec.h"

namespace vdl::engine::maker {

// An unknown name is ignored, and a value of the wrong kind leaves the field as it was.
void TVitaminCtrl::SetProperty(std::string_view name, const ControlValue& value) {
    struct Int {
        std::string_view name;
        std::int32_t TVitaminCtrl::*field;
    };
    static constexpr Int kInts[] = {
        {"ConnectionProtocol", &TVitaminCtrl::ConnectionProtocol},
        {"MediaType", &TVitaminCtrl::MediaType},
        {"PlayMute", &TVitaminCtrl::PlayMute},
        {"MicMute", &TVitaminCtrl::MicMute},
        {"ServerModelType", &TVitaminCtrl::ServerModelType},
        {"CurrentControlCam", &TVitaminCtrl::CurrentControlCam},
        {"DisplayErrorMsg", &TVitaminCtrl::DisplayErrorMsg},
        {"HttpPort", &TVitaminCtrl::HttpPort},
        {"NotifyVideoData", &TVitaminCtrl::NotifyVideoData},
        {"ClickEventHandler", &TVitaminCtrl::ClickEventHandler},
        {"NotifyImageFormat", &TVitaminCtrl::NotifyImageFormat},
    };
    for (const auto& p : kInts) {
        if (p.name == name) return AssignProperty(this->*p.field, value);
    }
    if (name == "RemoteIPAddr") return AssignProperty(RemoteIPAddr, value);
    if (name == "UserName") return AssignProperty(UserName, value);
    if (name == "Password") return AssignProperty(Password, value);
    if (name == "StreamPath") return AssignProperty(StreamPath, value);
}

void TVitaminCtrl::Connect() {
    // The callback uses this object. stream_ is destroyed, and so closed, before the base class
    // member OnNewVideo goes away.
    stream_.Open(ControlStreamUrl(RemoteIPAddr, StreamPath, UserName, Password), [this] {
        if (OnNewVideo) OnNewVideo();
    });
}

void TVitaminCtrl::Disconnect() {
    stream_.Close();
}

void TVitaminCtrl::GetImage(std::int32_t format, std::vector<std::uint8_t>& data,
                            std::int32_t& info) {
    // Both outputs are reset first, so each early return below means "no picture" and never leaves
    // data from an earlier call.
    data.clear();
    info = 0;
    if (format != 2) return;
    const auto frame = stream_.Latest();
    if (frame.IsNull()) return;
    const QImage picture = frame.Full();
    if (picture.isNull()) return;
    const auto bmp = vdl::platform::WriteBmp(picture);
    data.assign(kVitaminImageHead, 0);
    data.insert(data.end(), bmp.begin(), bmp.end());
    // The count leaves out the head: a BMP of 921,654 bytes gives 921,754 bytes in data and
    // 921,654 in info.
    info = static_cast<std::int32_t>(bmp.size());
}

}  // namespace vdl::engine::maker
