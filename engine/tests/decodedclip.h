#pragma once
// Real decoded frames for the tests of what is made of them: a moving H.264 clip made by
// ffmpeg (its testsrc2 source) and the frames the live stream decoder hands on for it.
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "engine/streams/streamdecoder.h"
#include "testing/peerprocess.h"

namespace vdl::engine::testkit {

// folder/<w>x<h>-<frames>.h264, made once.
inline std::filesystem::path MovingClip(const std::filesystem::path& folder, int w, int h,
                                        int frames) {
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    const auto clip = folder / (size + "-" + std::to_string(frames) + ".h264");
    if (std::filesystem::exists(clip)) return clip;
    vdl::testing::PeerProcess(
        "ffmpeg",
        {"-y", "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=" + size + ":rate=15",
         "-frames:v", std::to_string(frames), "-pix_fmt", "yuv420p", "-c:v", "libx264", "-preset",
         "ultrafast", "-f", "h264", clip.string()},
        {.output = vdl::testing::PeerProcess::Output::kCapture})
        .ReadAll();
    return clip;
}

// Every frame of the clip, decoded to its end (at most a minute).
inline std::vector<streams::DecodedFrame> DecodeClip(const std::filesystem::path& clip) {
    std::mutex mu;
    std::condition_variable decoded;
    std::vector<streams::DecodedFrame> out;
    std::size_t read = 0;
    streams::StreamDecoder decoder;
    streams::StreamDecoder::Input input;
    input.url = clip.string();
    decoder.Start(
        std::move(input),
        [&](const streams::DecodedFrame& f) {
            std::lock_guard lock(mu);
            out.push_back(f);
            decoded.notify_all();
        },
        // A file reads far faster than it decodes, and a decoder that falls behind skips to
        // the next key frame as it must for a live camera: the reading waits for the decoding
        // here, so every frame of the clip comes out (the wait is bounded for the decoder's
        // own delay at the end).
        [&](std::span<const std::uint8_t>, bool, const streams::VideoStream&) {
            std::unique_lock lock(mu);
            ++read;
            decoded.wait_for(lock, std::chrono::milliseconds(500),
                             [&] { return read <= out.size() + 8; });
        });
    for (int i = 0; i < 6000 && !decoder.Ended(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    decoder.Stop();
    return out;
}

}  // namespace vdl::engine::testkit
