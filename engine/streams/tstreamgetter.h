#pragma once
// A stream getter: brings one camera's encoded video in through FFmpeg, hands every decoded
// frame on (OnFrame) and every encoded packet unchanged with its key flag
// (OnPacket). The getter lives for one connection: its owner (the acquisition thread) creates
// it, sets the events, starts it, and stops and frees it when the connection ends.
//
// OnPacket runs on the getter's reading thread, OnFrame on its decoding thread (the two at the
// same time), OnError and OnDecodeSkipping on either; what they throw is dropped with that
// frame or packet. Reading never waits for decoding: when decoding falls behind, packets go
// on to OnPacket while their decodes are skipped up to the next key frame. Start and Stop
// belong to the owner's thread.
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "engine/streams/streamdecoder.h"

namespace vdl::engine {

class tstreamgetter {
  public:
    using FrameEvent = std::function<void(int tag, const streams::DecodedFrame& frame)>;
    // A failure of the input (opening, reading, decoding), as StreamDecoder tells them.
    using ErrorEvent = std::function<void(int tag, const std::string& text)>;
    using PacketEvent = std::function<void(int tag, std::span<const std::uint8_t> data, bool is_key,
                                           const streams::VideoStream& stream)>;

    // host: a host name or number, optionally ":port"; path: the stream path; scheme:
    // "http://" or "rtsp://"; tag: the camera's number, passed back in every event.
    tstreamgetter(std::string host, std::string path, std::string scheme, std::string user,
                  std::string password, int tag);
    virtual ~tstreamgetter() = default;
    tstreamgetter(const tstreamgetter&) = delete;
    tstreamgetter& operator=(const tstreamgetter&) = delete;

    virtual void Start() = 0;
    // Ends every thread of the getter and joins them; the getter may be freed afterwards.
    virtual void Stop() = 0;
    // The input has ended (stream end, failure or stop) or never started.
    virtual bool Ended() const = 0;

    FrameEvent OnFrame;
    PacketEvent OnPacket;
    ErrorEvent OnError;
    // Once when a run of skipped decodes begins.
    ErrorEvent OnDecodeSkipping;
    // On the decoding thread before each packet is decoded; the tests hold decoding back with
    // it. Set before Start.
    std::function<void()> BeforeDecode;

    // Packets read but not decoded because decoding had fallen behind (this connection).
    virtual std::uint64_t SkippedDecodes() const = 0;

    const std::string& Host() const { return host_; }
    const std::string& Path() const { return path_; }
    const std::string& Scheme() const { return scheme_; }
    const std::string& User() const { return user_; }
    const std::string& Password() const { return password_; }
    int Tag() const { return tag_; }

  private:
    std::string host_;
    std::string path_;
    std::string scheme_;
    std::string user_;
    std::string password_;
    int tag_;
};

}  // namespace vdl::engine
