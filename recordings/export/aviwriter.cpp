/*
 * Writes a series of QImages to an AVI file with FFmpeg. The constructor picks the encoder, opens
 * the file and writes the header; WriteFrame converts a bitmap to the encoder's size and pixel
 * format and passes it to State::Encode, which moves finished packets to the file; Close flushes
 * the encoder and writes the trailer. The FFmpeg objects live in State, whose closed flag lets
 * Finish do its work once. Failures come out as VdlError, with FFmpeg's own text where a call gave
 * an error code.
 */
#include "recordings/export/aviwriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include "platform/av/averror.h"
#include "platform/av/avhandles.h"
#include "platform/error.h"
#include "platform/pictureroom.h"

namespace vdl::rec {

namespace av = vdl::platform::av;
using vdl::platform::VdlError;

// The names stand in the same order as the cases of Choose below.
const std::vector<std::string>& AviCompressorNames() {
    static const std::vector<std::string> names = {"Pakkaamaton (BGR24)", "Motion JPEG", "MPEG-4",
                                                   "H.264 (libx264)"};
    return names;
}

namespace {

[[noreturn]] void Fail(const std::string& what, int code) {
    throw VdlError(what + ": " + av::AvErrorText(code));
}

struct CodecChoice {
    const AVCodec* codec = nullptr;
    AVPixelFormat format = AV_PIX_FMT_BGR24;
    bool even = false;  // 4:2:0 encoders want even sizes
};

// An encoder that the FFmpeg build lacks comes back as null, which the constructor turns into an
// error before it creates the file.
CodecChoice Choose(AviCompressor c) {
    switch (c) {
        case AviCompressor::Uncompressed:
            return {avcodec_find_encoder(AV_CODEC_ID_RAWVIDEO), AV_PIX_FMT_BGR24, false};
        case AviCompressor::MotionJpeg:
            return {avcodec_find_encoder(AV_CODEC_ID_MJPEG), AV_PIX_FMT_YUVJ420P, false};
        case AviCompressor::Mpeg4:
            return {avcodec_find_encoder(AV_CODEC_ID_MPEG4), AV_PIX_FMT_YUV420P, true};
        case AviCompressor::H264:
            return {avcodec_find_encoder_by_name("libx264"), AV_PIX_FMT_YUV420P, true};
    }
    return {};
}

}  // namespace

struct AviWriter::State {
    // The state's own type, not the anonymous namespace's: gcc warns of a member whose type
    // has internal linkage once this file is compiled inside a unity unit.
    struct FormatFree {
        void operator()(AVFormatContext* f) const { avformat_free_context(f); }
    };
    std::unique_ptr<AVFormatContext, FormatFree> fmt;
    // Belongs to fmt and is freed with it.
    AVStream* stream = nullptr;
    av::CodecContextPtr enc;
    av::FramePtr frame;
    av::PacketPtr packet;
    av::SwsPtr sws;
    int src_w = 0, src_h = 0;
    bool header_written = false;
    bool closed = false;

    // Sends one frame (null: flush) and writes every packet the encoder gives back.
    void Encode(const AVFrame* f) {
        int ret = avcodec_send_frame(enc.get(), f);
        if (ret < 0) Fail("Kuvan pakkaus epäonnistui", ret);
        for (;;) {
            ret = avcodec_receive_packet(enc.get(), packet.get());
            // EAGAIN means the encoder wants another frame before it gives a packet, EOF that a
            // flush has drained it; neither is an error.
            if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) return;
            if (ret < 0) Fail("Kuvan pakkaus epäonnistui", ret);
            // The encoder counts in ticks of 1/rate, but avformat_write_header may have changed
            // the stream's time base, so the packet's times are converted.
            av_packet_rescale_ts(packet.get(), enc->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // This call takes over the packet's data and leaves the packet blank, ready for the
            // next receive.
            ret = av_interleaved_write_frame(fmt.get(), packet.get());
            if (ret < 0) Fail("AVI -tiedoston kirjoitus epäonnistui", ret);
        }
    }

    // Trailer and close; the first error is raised after the file has been closed.
    void Finish(bool flush) {
        if (closed) return;
        // Set before the work, so that the destructor does not write a second trailer after a
        // Close that threw.
        closed = true;
        int ret = 0;
        std::string what;
        if (header_written) {
            try {
                if (flush) Encode(nullptr);
            } catch (const VdlError&) {
                // The trailer is still written when the flush fails, so the frames already in the
                // file get their index; the flush error is the one passed on.
                av_write_trailer(fmt.get());
                avio_closep(&fmt->pb);
                throw;
            }
            ret = av_write_trailer(fmt.get());
            if (ret < 0) what = "AVI -tiedoston kirjoitus epäonnistui";
        }
        if (fmt && fmt->pb) {
            const int closing = avio_closep(&fmt->pb);
            // A trailer error is kept in favour of a closing error, as it came first.
            if (ret >= 0 && closing < 0) {
                ret = closing;
                what = "AVI -tiedoston sulkeminen epäonnistui";
            }
        }
        if (ret < 0) Fail(what, ret);
    }
};

AviWriter::AviWriter(const std::string& path, int width, int height, int rate,
                     const std::string& stream_name, AviCompressor compressor)
    : s_(std::make_unique<State>()) {
    if (width <= 0 || height <= 0) throw VdlError("AVI -tiedoston kuvakoko on tyhjä");
    if (rate <= 0) throw VdlError("AVI -tiedoston ruutunopeus on nolla");
    const CodecChoice choice = Choose(compressor);
    if (!choice.codec) throw VdlError("Pakkausmenetelmää ei ole saatavilla");
    s_->src_w = width;
    s_->src_h = height;

    AVFormatContext* raw = nullptr;
    int ret = avformat_alloc_output_context2(&raw, nullptr, "avi", path.c_str());
    if (ret < 0 || !raw) Fail("AVI -tiedostoa ei voi luoda", ret);
    s_->fmt.reset(raw);

    s_->stream = avformat_new_stream(raw, nullptr);
    if (!s_->stream) throw VdlError("AVI -tiedostoa ei voi luoda");
    av_dict_set(&s_->stream->metadata, "title", stream_name.c_str(), 0);

    s_->enc.reset(avcodec_alloc_context3(choice.codec));
    if (!s_->enc) throw VdlError("AVI -tiedostoa ei voi luoda");
    AVCodecContext* e = s_->enc.get();
    // Clearing the lowest bit rounds down: 641 becomes 640, and 1 becomes 0, which the test below
    // refuses.
    e->width = choice.even ? (width & ~1) : width;
    e->height = choice.even ? (height & ~1) : height;
    if (e->width == 0 || e->height == 0) throw VdlError("AVI -tiedoston kuvakoko on tyhjä");
    e->pix_fmt = choice.format;
    // One tick is one frame: at a rate of 25, frame number 50 is shown at 2 seconds.
    e->time_base = AVRational{1, rate};
    e->framerate = AVRational{rate, 1};
    // AVI has no presentation times of its own: frames go out in the order they come in.
    e->max_b_frames = 0;
    // Ten seconds between key frames: 250 frames at a rate of 25.
    e->gop_size = rate * 10;
    if (compressor == AviCompressor::MotionJpeg || compressor == AviCompressor::Mpeg4) {
        // Constant quality in place of a bit rate: the quantiser is set to 3, given in FFmpeg's
        // lambda units.
        e->flags |= AV_CODEC_FLAG_QSCALE;
        e->global_quality = FF_QP2LAMBDA * 3;
    }
    if (compressor == AviCompressor::H264) {
        av_opt_set(e->priv_data, "preset", "veryfast", 0);
        av_opt_set(e->priv_data, "crf", "23", 0);
    }
    // Has to be set before avcodec_open2, since the encoder decides there where its headers go.
    if (raw->oformat->flags & AVFMT_GLOBALHEADER) e->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    ret = avcodec_open2(e, choice.codec, nullptr);
    if (ret < 0) Fail("Pakkausmenetelmää ei voi käyttää", ret);
    // Taken after the open, because opening can fill in fields, such as extradata, that the file
    // header needs.
    ret = avcodec_parameters_from_context(s_->stream->codecpar, e);
    if (ret < 0) Fail("AVI -tiedostoa ei voi luoda", ret);
    s_->stream->time_base = e->time_base;
    s_->stream->avg_frame_rate = e->framerate;

    ret = avio_open(&raw->pb, path.c_str(), AVIO_FLAG_WRITE);
    if (ret < 0) Fail("AVI -tiedostoa ei voi luoda", ret);
    ret = avformat_write_header(raw, nullptr);
    if (ret < 0) {
        // Freeing the format context does not close the file, so it is closed before the throw.
        avio_closep(&raw->pb);
        Fail("AVI -tiedostoa ei voi luoda", ret);
    }
    s_->header_written = true;

    s_->frame.reset(av_frame_alloc());
    s_->packet.reset(av_packet_alloc());
    if (!s_->frame || !s_->packet) throw VdlError("AVI -tiedostoa ei voi luoda");
    s_->frame->format = e->pix_fmt;
    s_->frame->width = e->width;
    s_->frame->height = e->height;
    // One frame is reused for the whole file; its format and size must be set before the buffer
    // can be allocated.
    ret = av_frame_get_buffer(s_->frame.get(), 0);
    if (ret < 0) Fail("AVI -tiedostoa ei voi luoda", ret);
}

AviWriter::~AviWriter() {
    try {
        // No flush here: a writer dropped without Close loses the frames the encoder still holds,
        // but the file gets its trailer.
        if (s_) s_->Finish(false);
    } catch (...) {
        // Another error is already on its way out; this one would only hide it.
    }
}

void AviWriter::WriteFrame(const QImage& bitmap) {
    if (s_->closed) throw VdlError("AVI -tiedosto on jo suljettu");
    // swscale reads a run past each row: a bitmap without that room is copied first.
    const QImage bgr = vdl::platform::WithRoom(bitmap, QImage::Format_BGR888);
    if (bgr.isNull()) throw VdlError("Tyhjää kuvaa ei voi tallentaa");
    AVCodecContext* e = s_->enc.get();
    // release gives up the old context because sws_getCachedContext either returns it, when sizes
    // and formats match, or frees it and makes another; holding on to it would free it twice. A
    // bitmap of another size is scaled to the size of the file.
    s_->sws.reset(sws_getCachedContext(s_->sws.release(), bgr.width(), bgr.height(),
                                       AV_PIX_FMT_BGR24, e->width, e->height, e->pix_fmt,
                                       SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!s_->sws) throw VdlError("Kuvan muunnos epäonnistui");
    // The encoder may still refer to the last frame's buffer; this gives the frame a buffer of its
    // own before it is drawn over.
    int ret = av_frame_make_writable(s_->frame.get());
    if (ret < 0) Fail("Kuvan muunnos epäonnistui", ret);
    const std::uint8_t* src[1] = {bgr.constBits()};
    const int stride[1] = {static_cast<int>(bgr.bytesPerLine())};
    sws_scale(s_->sws.get(), src, stride, 0, bgr.height(), s_->frame->data, s_->frame->linesize);
    s_->frame->pts = frames_;
    s_->Encode(s_->frame.get());
    // Counted after the encode, so a frame that threw does not use up a number.
    ++frames_;
}

void AviWriter::Close() {
    s_->Finish(true);
}

}  // namespace vdl::rec
