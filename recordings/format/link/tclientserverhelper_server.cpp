// The reader program's end of the reader link. Single-threaded: the waits poll the sockets.
#include <cerrno>
#include <string>

#include <poll.h>

#include "platform/error.h"
#include "recordings/format/link/readerlink.h"
#include "recordings/format/link/tclientserverhelper.h"

namespace vdl::rec {

namespace {
using Clock = std::chrono::steady_clock;
}  // namespace

void tclientServerHelper::CreateServer(std::int32_t command_port, std::int32_t ok_port,
                                       std::chrono::milliseconds silence) {
    terminating_ = false;
    command_port_ = command_port;
    ok_port_ = ok_port;
    silence_ = silence;
    map_.Map(SharedMap::FileFor(command_port), csmapsize);

    listener_ = ListenLoopback(command_port);
    if (!listener_.ok()) {
        throw platform::VdlError("Cannot listen on command port : " + std::to_string(errno));
    }
    // The connection to the OK port carries only the greeting; it stays open.
    ok_conn_ = ConnectLoopback(ok_port);
    if (!ok_conn_.ok() || !SendAll(ok_conn_.get(), AsBytes(kGreeting))) {
        terminating_ = true;
        throw platform::VdlError("Cannot connect to OK port");
    }
    last_traffic_ = Clock::now();
}

bool tclientServerHelper::ServerSend(std::span<const std::uint8_t> bytes) {
    last_traffic_ = Clock::now();
    if (!command_conn_.ok() || !SendAll(command_conn_.get(), bytes)) {
        command_conn_.Reset();
        return false;
    }
    return true;
}

std::int32_t tclientServerHelper::WaitRequest(std::int32_t& code,
                                              std::vector<std::uint8_t>& payload) {
    std::uint8_t buf[4096];
    for (;;) {
        if (terminating_) return csres_linkdown;
        const auto item = requests_.Next(code, payload);
        if (item == RequestParser::Item::Request) return csres_ok;
        if (item == RequestParser::Item::Ping) {
            ServerSend(AsBytes(kPing));
            continue;
        }
        if (item == RequestParser::Item::Error) {
            terminating_ = true;
            continue;
        }

        const auto now = Clock::now();
        if (now - last_traffic_ >= silence_) {
            if (error_cb_) error_cb_(csres_helpererror);
            terminating_ = true;
            continue;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(silence_ - (now - last_traffic_));
        pollfd fds[2] = {{listener_.get(), POLLIN, 0}, {command_conn_.get(), POLLIN, 0}};
        const int r = ::poll(fds, 2, static_cast<int>(left.count()) + 1);
        if (r < 0 && errno != EINTR) {
            terminating_ = true;
            continue;
        }
        if (r <= 0) continue;
        if ((fds[0].revents & POLLIN) != 0) {
            platform::Fd c = AcceptWithin(listener_.get(), 0);
            // One station, one link: a second connection is turned away.
            if (c.ok() && !command_conn_.ok()) command_conn_ = std::move(c);
        }
        if (fds[1].revents != 0) {
            const ssize_t n = ReadSome(command_conn_.get(), buf);
            if (n <= 0) {  // the station closed the link
                command_conn_.Reset();
                terminating_ = true;
                continue;
            }
            last_traffic_ = Clock::now();
            requests_.Feed({buf, static_cast<std::size_t>(n)});
            // A request has no length field: take in whatever of it has already arrived, so a
            // long file name read in two pieces is still one request.
            while (WaitReadable(command_conn_.get(), 0) == 1) {
                const ssize_t more = ReadSome(command_conn_.get(), buf);
                if (more <= 0) break;  // a close shows at the next wait
                requests_.Feed({buf, static_cast<std::size_t>(more)});
            }
        }
    }
}

std::int32_t tclientServerHelper::SendReply(std::span<const std::uint8_t> payload,
                                            std::int32_t status) {
    return ServerSend(EncodeReply(status, payload)) ? csres_ok : csres_linkdown;
}

}  // namespace vdl::rec
