#pragma once
// The listener of a port-mode camera: the camera itself reports motion by connecting to a TCP
// port of the station (on every interface) and sending a text. Its motion-started text starts
// (or holds) the alarm recording, its motion-ended text ends it (PostAlarmSeconds later). The
// texts are handed to the main thread one at a time; the connection is never answered nor
// closed by the station. At most kMaxConnections are open at once: a camera that opens a new
// connection per event and leaves each open would otherwise be shut out, so a new connection
// past that closes the one that has waited longest without a whole text (bytes that end no text
// do not count). Port 0 is refused; a port that cannot be had is logged once.
// After each text the listener waits 250 ms before it reads again, from any connection: what
// arrives meanwhile stays in the sockets and is read after the wait, connection by connection
// in the order it came; the texts one read holds are handled in the order they came, so the
// last of them decides.
// The camera owns the thread and joins it.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/upload/porttextmatcher.h"
#include "platform/net/waitingline.h"
#include "platform/thread/td5thread.h"

namespace vdl::engine {

class twebcam;

class tPADthread final : public vdl::platform::Td5Thread {
  public:
    static constexpr int kMaxConnections = 16;
    static constexpr std::chrono::milliseconds kAfterText{250};

    tPADthread(twebcam& camera, int port);
    ~tPADthread() override;

    // Main thread: what a received text does to the camera.
    static void HandleText(twebcam& camera, PortText text);
    // The listening socket is open (for tests: the listener is ready).
    bool Listening() const { return listening_.load(); }
    // Bytes read from the camera's connections so far.
    std::uint64_t BytesReceived() const { return received_.load(); }
    // How many reads of received data are running now, and the most that ever ran at once
    // (one: a read never starts inside another's wait).
    int ReadsRunning() const { return reads_running_.load(); }
    int MostReadsAtOnce() const { return most_reads_.load(); }

  protected:
    void Execute() override;

  private:
    struct Connection;
    void Accept();
    void DataIn(int fd);
    void Close(int fd);
    void CloseLongestWaiting();

    twebcam& camera_;
    int port_;
    int listen_fd_ = -1;
    std::atomic<bool> listening_{false};
    // The connections' reads run one at a time, never inside one another's wait.
    vdl::platform::WorkerLoop::HandlerGroup reads_ = 0;
    std::atomic<std::uint64_t> received_{0};
    std::atomic<int> reads_running_{0};
    std::atomic<int> most_reads_{0};
    std::map<int, std::unique_ptr<Connection>> connections_;
    // The connections by when they were accepted or last sent a whole text.
    vdl::platform::WaitingLine waiting_;
};

}  // namespace vdl::engine
