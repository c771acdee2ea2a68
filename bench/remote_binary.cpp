// The binary form under load, for bench/remote_wrk.sh: CLIENTS connections each keep one request
// in flight for SECONDS, every client under an id of its own, and the program prints
// "CODE CLIENTS requests/s p50 p99" (milliseconds) of the replies.
//
//   remote_binary BINARY_PORT CODE CLIENTS SECONDS
//
// 700 asks for camera 1's current picture (full size, no wait). 738 steps the client's own
// player through camera 1's first motion-JPEG recording; at its end the client goes back to
// the first frame (740, not counted).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/measure.h"
#include "remote/tremotereplyrec.h"
#include "remote/tremoterequestrec.h"

namespace {

using namespace vdl::remote;
using Clock = std::chrono::steady_clock;

class Connection {
  public:
    explicit Connection(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(static_cast<std::uint16_t>(port));
        inet_pton(AF_INET, "127.0.0.1", &sa.sin_addr);
        ok_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    }
    ~Connection() { ::close(fd_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Sends the request and reads its reply; false when the connection failed.
    bool Ask(const tremoterequestrec& request, tremotereplyrec& reply, std::string& payload) {
        if (!ok_ || ::send(fd_, request.bytes.data(), request.bytes.size(), MSG_NOSIGNAL) !=
                        static_cast<ssize_t>(request.bytes.size()))
            return false;
        if (!Read(reinterpret_cast<char*>(reply.bytes.data()), reply.bytes.size())) return false;
        payload.resize(static_cast<std::size_t>(std::max(0, reply.payload_length())));
        return Read(payload.data(), payload.size());
    }

  private:
    bool Read(char* to, std::size_t n) {
        for (std::size_t got = 0; got < n;) {
            const ssize_t r = ::recv(fd_, to + got, n - got, 0);
            if (r <= 0) return false;
            got += static_cast<std::size_t>(r);
        }
        return true;
    }
    int fd_;
    bool ok_ = false;
};

tremoterequestrec Request(std::int32_t code, const std::string& regid, const std::string& file = "") {
    tremoterequestrec r;
    r.set_command(code);
    r.set_clientregid(regid);
    r.set_camnum(1);
    r.set_mjpfile(file);
    return r;
}

// The first .mjpg name of camera 1's recording list (745: 17-byte entries, length first), asked
// under the first client's id so that the clients fit the table of 32.
std::string FirstRecording(int port) {
    Connection c(port);
    tremotereplyrec reply;
    std::string payload;
    if (!c.Ask(Request(kCmdGetMjpegFileListIos, "bench0"), reply, payload)) return "";
    for (std::size_t at = 0; at + 17 <= payload.size(); at += 17) {
        const std::string name = payload.substr(at + 1, static_cast<unsigned char>(payload[at]));
        if (name.size() > 5 && name.substr(name.size() - 5) == ".mjpg") return name;
    }
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: remote_binary BINARY_PORT CODE CLIENTS SECONDS\n");
        return 2;
    }
    const int port = std::atoi(argv[1]);
    const int code = std::atoi(argv[2]);
    const int clients = std::atoi(argv[3]);
    const auto length = std::chrono::duration<double>(std::atof(argv[4]));
    const std::string file = code == kCmdGetNextFrame ? FirstRecording(port) : "";
    if (code == kCmdGetNextFrame && file.empty()) {
        std::fprintf(stderr, "camera 1 has no motion-JPEG recording\n");
        return 1;
    }
    std::mutex lock;
    std::vector<double> latencies;
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration_cast<Clock::duration>(length);
    for (int n = 0; n < clients; ++n)
        threads.emplace_back([&, n] {
            const std::string id = "bench" + std::to_string(n);
            Connection c(port);
            tremotereplyrec reply;
            std::string payload;
            if (!file.empty() && (!c.Ask(Request(kCmdSetFileName, id, file), reply, payload) ||
                                  reply.status() != RemoteStatusOk)) {
                ++failed;
                return;
            }
            const auto request = Request(code, id);
            std::vector<double> mine;
            while (Clock::now() < end) {
                const auto t0 = Clock::now();
                if (!c.Ask(request, reply, payload)) {
                    ++failed;
                    break;
                }
                if (reply.status() == RemoteStatusNoFrame && !file.empty()) {
                    c.Ask(Request(kCmdGetFirstFrame, id), reply, payload);
                    continue;
                }
                if (reply.status() != RemoteStatusOk || payload.size() < 2) {
                    ++failed;
                    break;
                }
                mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            }
            std::lock_guard g(lock);
            latencies.insert(latencies.end(), mine.begin(), mine.end());
        });
    for (auto& t : threads) t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("%d %4d %10.0f %10.3fms %10.3fms%s\n", code, clients,
                static_cast<double>(latencies.size()) / seconds, vdl::bench::Percentile(latencies, 0.5),
                vdl::bench::Percentile(latencies, 0.99), failed ? "  (some clients failed)" : "");
    return failed ? 1 : 0;
}
