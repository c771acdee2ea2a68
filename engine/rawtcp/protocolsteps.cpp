/*
 * Works on the host alone: the calling protocol keeps its own state and must rearm the watchdog
 * after BeginPictureBytes returns true.
 */
#include "engine/rawtcp/protocolsteps.h"

namespace vdl::engine::rawtcp {

void SendOnConnect(ProtocolHost& host, int code, std::string_view first_message) {
    if (code != 0) {
        host.SetGiveUp();
        return;
    }
    host.Send(first_message);
}

bool BeginPictureBytes(ProtocolHost& host) {
    host.MarkAlive();
    host.EnableWatchdog(false);
    host.SetConnectionLost(false);
    if (host.Terminated()) {
        host.Disconnect();
        return false;
    }
    host.SetStatusReceiving();
    return true;
}

}  // namespace vdl::engine::rawtcp
