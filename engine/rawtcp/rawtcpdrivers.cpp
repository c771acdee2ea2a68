#include "engine/rawtcp/rawtcpdrivers.h"

#include <chrono>

#include "engine/rawtcp/ctrlprotocol.h"
#include "engine/rawtcp/imghdrprotocol.h"
#include "engine/rawtcp/lengthprotocol.h"
#include "engine/rawtcp/portlink.h"
#include "engine/camera/twebcam.h"
#include "platform/cp1252.h"
#include "platform/net/tcpclient.h"
#include "platform/thread/workerloop.h"

namespace vdl::engine::rawtcp {

namespace {

using vdl::platform::TcpClient;

// Unbinds the client's events when the driver ends, however it ends: they refer to the
// driver's protocol object.
struct EventBinding {
    TcpClient& port;
    ~EventBinding() {
        port.OnConnected = nullptr;
        port.OnDataIn = nullptr;
        port.OnDisconnected = nullptr;
        port.OnError = nullptr;
        port.OnReadyToSend = nullptr;
    }
};

// The common frame of the three drivers: connect, then pump until the connection is given up.
// Each pass waits on the socket, the thread's timers and its wake-up, so bytes, time-outs and
// a stop are handled the moment they happen; the slice only bounds how late a flag set
// without a wake-up is seen, and every flag that ends the loop comes with one (the give-up
// from the watchdog of this loop, a stop through the thread's terminate). Short slices woke
// every idle camera's thread a hundred or a thousand times a second for nothing, so the
// drivers wait in the loop's quiet slice.
void RunConnection(http::DriverHost& host, int default_port) {
    auto& port = host.Port();
    const auto& settings = host.Settings();
    port.SetRemoteHost(RemoteHostOf(settings.Address()));
    port.SetRemotePort(settings.VideoPort() == 0 ? default_port : settings.VideoPort());
    port.OnReadyToSend = [] {};
    host.SetGiveUp(false);
    try {
        port.Connect();
        while (!host.GiveUp() && !host.Terminated() && host.Camera().Running) {
            host.PumpOnce(vdl::platform::WorkerLoop::kQuietSlice);
            host.MarkAlive();
        }
    } catch (...) {
        // An address that names no host: the attempt ends and tries again after its pause.
    }
    host.EnableWatchdog(false);
    host.FrameStream().clear();
}

// Runs a protocol that follows the whole connection (its opening, data, closing and errors):
// started afresh, bound to all four of the client's events, for one connection attempt.
template <class Protocol>
void RunWholeConnectionProtocol(http::DriverHost& host, Protocol& protocol, int default_port) {
    protocol.Start();
    auto& port = host.Port();
    EventBinding binding{port};
    port.OnConnected = [&protocol](int code, const std::string&) { protocol.Connected(code); };
    port.OnDataIn = [&protocol](std::string_view chunk) { protocol.DataIn(chunk); };
    port.OnDisconnected = [&protocol](int, const std::string&) { protocol.Disconnected(); };
    port.OnError = [&protocol](int, const std::string&) { protocol.Error(); };
    RunConnection(host, default_port);
}

bool Stopped(http::DriverHost& host) {
    return host.Terminated() || !host.Camera().Running;
}

std::string LoginUserBytes(const http::DriverHost& host) {
    return vdl::platform::Utf8ToCp1252(host.Settings().LoginUser());
}
std::string LoginPasswordBytes(const http::DriverHost& host) {
    return vdl::platform::Utf8ToCp1252(host.Settings().LoginPassword());
}

}  // namespace

std::string RemoteHostOf(std::string_view address) {
    return std::string(address.substr(0, address.find(':')));
}

void RunImgHdrProtocol(http::DriverHost& host) {
    if (Stopped(host)) return;
    PortLink link(host);
    ImgHdrProtocol protocol(link, LoginUserBytes(host), LoginPasswordBytes(host));
    protocol.Start();
    auto& port = host.Port();
    EventBinding binding{port};
    port.OnConnected = [](int, const std::string&) {};
    port.OnDataIn = [&protocol](std::string_view chunk) { protocol.DataIn(chunk); };
    port.OnDisconnected = [](int, const std::string&) {};
    port.OnError = [&protocol](int, const std::string&) { protocol.Error(); };
    host.FrameStream().clear();
    RunConnection(host, kImgHdrDefaultPort);
}

void RunCtrlProtocol(http::DriverHost& host) {
    if (Stopped(host)) return;
    PortLink link(host);
    CtrlProtocol protocol(link, LoginUserBytes(host), LoginPasswordBytes(host),
                          host.Settings().Size(), host.Settings().Quality());
    RunWholeConnectionProtocol(host, protocol, kCtrlDefaultPort);
}

void RunLengthProtocol(http::DriverHost& host) {
    if (Stopped(host)) return;
    PortLink link(host);
    LengthProtocol protocol(link);
    RunWholeConnectionProtocol(host, protocol, kLengthDefaultPort);
}

void RunRawTcpType(http::DriverHost& host, std::int32_t type) {
    switch (type) {
        case 2:
            RunImgHdrProtocol(host);
            break;
        case 4:
            RunCtrlProtocol(host);
            break;
        case 8:
            RunLengthProtocol(host);
            break;
        default:
            break;
    }
}

}  // namespace vdl::engine::rawtcp
