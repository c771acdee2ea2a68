#pragma once
// The getter of a Sanyo H.264 camera, and the base of the other getters. It logs in with a
// GET of /index.html to get the session cookie, fetches the camera's stream on a thread of its
// own with one long keep-alive GET, cuts the "HNCV" records of that stream into the
// elementary video stream (Demux) and feeds that to FFmpeg from memory.
//
// Threads: the owner's (Start, Stop, the login request), the fetch thread (FetchLoop and the
// received chunks), the decoder's reading thread (ReadStream, Demux, the packets) and its
// decoding thread (the frames). The input buffer is
// behind its own lock (InputBuffer); the elementary-stream buffer is the reading thread's.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/streams/inputbuffer.h"
#include "engine/streams/streamdecoder.h"
#include "engine/streams/tstdthread.h"
#include "engine/streams/tstreamgetter.h"

namespace vdl::platform {
class HttpClient;
class WorkerLoop;
}  // namespace vdl::platform

namespace vdl::engine {

class tsanyoh264getter : public tstreamgetter {
  public:
    // login_loop: the owner's worker loop, on which the login request runs (none: no login).
    tsanyoh264getter(std::string host, std::string path, std::string scheme, std::string user,
                     std::string password, int tag,
                     vdl::platform::WorkerLoop* login_loop = nullptr);
    ~tsanyoh264getter() override;

    // Logs in; without a cookie nothing runs (the owner's watchdog reconnects later).
    void Start() override;
    // Interrupts the login and the fetch, stops the decoder and joins both threads.
    void Stop() override;
    bool Ended() const override;
    std::uint64_t SkippedDecodes() const override { return decoder_.SkippedDecodes(); }

    // Fired on the owner's thread with "Cookie: " + the session value after a login that gave
    // one.
    std::function<void(const std::string& cookie)> OnCookie;
    const std::string& Cookie() const { return cookie_; }

    // The cookie text for a "Set-Cookie" header value: "Cookie: " + the value up to its first
    // ";" (the whole value when it has no attributes); empty for an empty value.
    static std::string CookieFromHeader(const std::string& value);

    // Test access to the two buffers.
    streams::InputBuffer& Input() { return input_; }

  protected:
    // The fetch thread's body: one GET of the camera's stream into the input buffer.
    virtual void FetchLoop(tstdthread& self);
    // The extra request lines of the fetch.
    virtual std::string FetchHeaders() const;
    // Decoder thread: up to out.size() bytes of the elementary stream; kBrokenOff once the
    // fetch has ended and its bytes are read, -1 when stopping. Waits for data rather than answering "nothing yet".
    virtual int ReadStream(std::span<std::uint8_t> out);
    // Decoder thread, under the input lock: moves whole "HNCV" records' payloads from the
    // input buffer to the elementary-stream buffer.
    void Demux(std::vector<std::uint8_t>& input);

    // Decoder thread: where each decoded frame and each packet read go; to OnFrame and
    // OnPacket unless a getter records something else than the packets it reads.
    virtual void FrameDecoded(const streams::DecodedFrame& frame);
    virtual void PacketRead(std::span<const std::uint8_t> data, bool key,
                            const streams::VideoStream& stream);

    void Login();
    void DataReceived(std::span<const std::uint8_t> chunk);
    // Empties the input buffer and starts the fetch thread and the decoder on ReadStream.
    void StartFetchAndDecoder();
    // Starts the decoder on a URL FFmpeg opens itself.
    void StartDecoder(streams::StreamDecoder::Input input);
    std::string FetchUrl() const;
    bool Stopping() const { return stopping_.load(); }

  private:
    vdl::platform::WorkerLoop* login_loop_;
    std::unique_ptr<vdl::platform::HttpClient> login_;
    streams::InputBuffer input_;
    std::vector<std::uint8_t> es_;  // decoder thread only
    std::string cookie_;
    std::unique_ptr<tstdthread> fetch_;
    streams::StreamDecoder decoder_;
    std::atomic<bool> started_{false};
    std::atomic<bool> stopping_{false};
};

}  // namespace vdl::engine
