/*
 * Re-encodes each decoded frame and hands the result on in place of the camera's packets. A frame
 * goes to OnFrame, then through the encoder to OnPacket, and a throw from either event is caught
 * so that the decoder thread goes on.
 */
#include "engine/streams/trtspgetterlibx.h"

#include <string>
#include <utility>

namespace vdl::engine {

trtspgetterlibx::trtspgetterlibx(std::string host, std::string path, std::string scheme,
                                 std::string user, std::string password, int tag,
                                 streams::H264EncoderSettings encoding)
    : trtspgetter(std::move(host), std::move(path), std::move(scheme), std::move(user),
                  std::move(password), tag),
      encoder_(std::move(encoding)) {}

// Stop has to run here: in the base destructor encoder_ would already be gone while the decoder
// thread could still be inside FrameDecoded.
trtspgetterlibx::~trtspgetterlibx() {
    try {
        Stop();
    } catch (...) {
    }
}

void trtspgetterlibx::FrameDecoded(const streams::DecodedFrame& frame) {
    try {
        if (OnFrame) OnFrame(Tag(), frame);
    } catch (...) {
        // The frame road lost this frame; its recording still goes on.
    }
    streams::VideoStream stream;
    stream.codec = streams::VideoStream::Codec::kH264;
    const bool encoded =
        encoder_.Encode(frame.Full(), streams::H264Encoder::Clock::now(),
                        [this, &stream](std::span<const std::uint8_t> data, bool key) {
                            stream.width = encoder_.Width();
                            stream.height = encoder_.Height();
                            try {
                                if (OnPacket) OnPacket(Tag(), data, key, stream);
                            } catch (...) {
                                // This packet is lost; the next one is tried again.
                            }
                        });
    if (encoded) return;
    ++encode_failures_;
    // Only a change of size is reported: refusals of sizes A, A, B, A give three reports. The
    // default QSize is invalid (-1 x -1), so the first refusal is told.
    if (frame.Size() == refused_) return;
    // Stored before the event runs, so a handler that throws is not called again for the same
    // size.
    refused_ = frame.Size();
    try {
        if (OnRefusedPicture) {
            OnRefusedPicture(Tag(), "Kuvaa " + std::to_string(refused_.width()) + "x" +
                                        std::to_string(refused_.height()) +
                                        " ei voi pakata H.264 -muotoon: " + encoder_.Error());
        }
    } catch (...) {
        // Only the line in the log is lost.
    }
}

}  // namespace vdl::engine
