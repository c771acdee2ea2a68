/*
 * Passes the protocols' calls on to the driver host and its client, keeping client exceptions from
 * reaching the protocol.
 */
#include "engine/rawtcp/portlink.h"

#include "engine/camera/twebcam.h"
#include "platform/net/tcpclient.h"

namespace vdl::engine::rawtcp {

void PortLink::SetStatusReceiving() {
    host_.Camera().Status = kStatusReceiving;
}

void PortLink::Send(std::string_view bytes) {
    // Stored before the attempt, so SendText also shows a message whose sending failed.
    send_text_.assign(bytes);
    try {
        host_.Port().Send(bytes);
    } catch (...) {
        Disconnect();
        ErrorPause();
    }
}

void PortLink::Disconnect() {
    try {
        host_.Port().Disconnect();
    } catch (...) {
    }
}

}  // namespace vdl::engine::rawtcp
