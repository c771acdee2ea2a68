/*
 * Opens the capture device at position DriverIndex of the device list through libavformat and
 * reads its packets on a thread of its own, passing those of the chosen video stream to
 * OnVideoStream. SetDriverOpen(true) must come before StartStreaming, which does nothing without
 * an open input. The thread reads input_, so closing stops and joins it first. stop_ ends the read
 * loop and interrupts a blocking libavformat call, while a read failure is left in error_ and
 * ended_ for other threads.
 */
#include "engine/capture/tvideocap.h"

#include <chrono>
#include <mutex>
#include <thread>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

#include "platform/error.h"

namespace vdl::engine::capture {

namespace {

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

int Interrupted(void* opaque) {
    return static_cast<std::atomic<bool>*>(opaque)->load() ? 1 : 0;
}

}  // namespace

TVideoCap::~TVideoCap() {
    StopStreaming();
    SetDriverOpen(false);
}

void TVideoCap::SetDriverOpen(bool open) {
    if (!open) {
        StopStreaming();
        if (input_ != nullptr) avformat_close_input(&input_);
        stream_index_ = -1;
        return;
    }
    if (input_ != nullptr) return;
    static std::once_flag once;
    std::call_once(once, [] { avdevice_register_all(); });

    const auto devices = ListCaptureDevices();
    if (DriverIndex < 0 || static_cast<std::size_t>(DriverIndex) >= devices.size()) {
        device_name_ = "#" + std::to_string(DriverIndex);
        throw vdl::platform::VdlError("Kaappauslaitetta " + std::to_string(DriverIndex) +
                                      " ei ole");
    }
    const CaptureDevice& device = devices[static_cast<std::size_t>(DriverIndex)];
    device_name_ = device.url;
    const AVInputFormat* format = av_find_input_format(device.input_format.c_str());
    if (format == nullptr) {
        throw vdl::platform::VdlError("Kaappauslaitteen tyyppiä " + device.input_format +
                                      " ei tunneta");
    }
    AVDictionary* options = nullptr;
    for (const auto& [k, v] : device.options) av_dict_set(&options, k.c_str(), v.c_str(), 0);
    // StopStreaming leaves stop_ true, and Interrupted would then abort the open, so it is cleared
    // first.
    stop_ = false;
    AVFormatContext* ctx = avformat_alloc_context();
    ctx->interrupt_callback = {&Interrupted, &stop_};
    int r = avformat_open_input(&ctx, device.url.c_str(), format, &options);
    av_dict_free(&options);
    // avformat_open_input frees the context itself when it fails, so this path does not close it;
    // the later failures do.
    if (r < 0) {
        throw vdl::platform::VdlError("Kaappauslaitetta " + device.url +
                                      " ei voitu avata: " + AvError(r));
    }
    r = avformat_find_stream_info(ctx, nullptr);
    const int index = r < 0 ? r : av_find_best_stream(ctx, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) {
        avformat_close_input(&ctx);
        throw vdl::platform::VdlError("Kaappauslaitteella " + device.url + " ei ole kuvaa");
    }
    const AVCodecParameters* par = ctx->streams[index]->codecpar;
    format_ = {};
    format_.width = par->width;
    format_.height = par->height;
    format_.pixel_format = par->format;
    format_.mjpeg = par->codec_id == AV_CODEC_ID_MJPEG;
    if (par->codec_id != AV_CODEC_ID_RAWVIDEO && !format_.mjpeg) {
        avformat_close_input(&ctx);
        throw vdl::platform::VdlError("Kaappauslaitteen " + device.url +
                                      " kuvamuotoa ei tueta");
    }
    // input_ is set only after the checks have passed, so a throw above leaves the driver closed
    // and a new open can be tried.
    input_ = ctx;
    stream_index_ = index;
    ended_ = false;
}

void TVideoCap::StartStreaming() {
    // A thread that ended by itself stays joinable until StopStreaming, so a restart needs that
    // call first; assigning over a joinable std::thread would terminate the program.
    if (input_ == nullptr || thread_.joinable()) return;
    stop_ = false;
    ended_ = false;
    thread_ = std::thread([this] { Stream(); });
}

void TVideoCap::StopStreaming() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

std::string TVideoCap::Error() const {
    std::lock_guard lock(error_mu_);
    return error_;
}

void TVideoCap::Stream() {
    AVPacket* packet = av_packet_alloc();
    while (!stop_.load()) {
        const int r = av_read_frame(input_, packet);
        if (r == AVERROR(EAGAIN)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        if (r < 0) {
            // A read that fails after stop_ was set counts as the requested stop, not as a device
            // failure, and is not recorded.
            if (!stop_.load()) {
                std::lock_guard lock(error_mu_);
                error_ = AvError(r);
                ended_ = true;
            }
            break;
        }
        if (packet->stream_index == stream_index_ && packet->size > 0 && OnVideoStream) {
            // The packet's bytes are let go by av_packet_unref below, so the callback must copy
            // what it keeps. An exception leaving the thread would end the program.
            try {
                OnVideoStream(packet->data, static_cast<std::size_t>(packet->size));
            } catch (...) {
            }
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
}

}  // namespace vdl::engine::capture
