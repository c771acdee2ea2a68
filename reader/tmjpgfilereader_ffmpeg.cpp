/*
 * Turns the bytes of an encoded recording into pictures. Blocks read from the file go to the
 * record parser, records to the decoder, and decoded frames into the history, before conversion to
 * a bitmap, shared memory or JPEG. Bitmap reads, JPEG reads and skips all take their frame from
 * NextFrame, so they share one playback position. Each change of file position goes through
 * JumpTo, which resets parser, decoder, history, stamps and end flag together.
 */
#include "reader/tmjpgfilereader_ffmpeg.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/error.h"
#include "platform/jpeg.h"
#include "reader/sharedbitmap.h"

namespace vdl::reader {

namespace {
constexpr std::size_t kBlock = 64 * 1024;
// Stamps kept for packets whose frames have not come out yet; far more than any decoder's
// delay.
constexpr std::int64_t kPendingStamps = 256;
}  // namespace

tmjpgfilereader_ffmpeg::tmjpgfilereader_ffmpeg(const std::filesystem::path& name, rec::PumpCallback,
                                               rec::RunInThreadCallback)
    : file_(name) {
    JumpTo(0);
}

// decoder_failed_ and next_pts_ survive a jump: a codec that would not open is not tried again,
// and packet numbers go on rising.
void tmjpgfilereader_ffmpeg::JumpTo(std::int64_t offset) {
    records_.Restart(std::max<std::int64_t>(offset, 0), true);
    decoder_.Flush();
    history_.ClearFrames();
    times_.clear();
    eof_ = false;
}

std::optional<rec::FmpgRecord> tmjpgfilereader_ffmpeg::NextRecord() {
    std::array<std::uint8_t, kBlock> block;
    for (;;) {
        // The parser is asked first because one block can hold several records; the file is read
        // only when it has none to give.
        if (auto r = records_.Next()) return r;
        const std::size_t n = file_.ReadAt(records_.FedTo(), block);
        if (n == 0) return std::nullopt;
        records_.Feed({block.data(), n});
    }
}

vdl::platform::av::FramePtr tmjpgfilereader_ffmpeg::Decode(double& time) {
    vdl::platform::av::FramePtr frame(av_frame_alloc());
    if (!frame) return nullptr;
    while (!eof_) {
        switch (decoder_.Receive(frame.get())) {
            case VideoDecoder::Result::Frame: {
                const std::int64_t pts =
                    frame->pts != AV_NOPTS_VALUE ? frame->pts : frame->best_effort_timestamp;
                const auto it = times_.find(pts);
                time = it != times_.end() ? it->second : 0;
                // Keeps the map small: a frame numbered 300 erases the stamps below 44, while
                // nearer ones stay for frames that come out later with lower numbers.
                times_.erase(times_.begin(), times_.lower_bound(pts - kPendingStamps));
                return frame;
            }
            case VideoDecoder::Result::End:
                eof_ = true;
                return nullptr;
            case VideoDecoder::Result::Error:  // a damaged picture: go on with the next
            case VideoDecoder::Result::NeedInput:
                break;
        }
        auto rec = NextRecord();
        if (!rec) {
            // The end of the file: the frames the decoder still holds (B-frame reordering,
            // threads) come out before the end.
            if (!decoder_.IsOpen()) {
                eof_ = true;
                return nullptr;
            }
            decoder_.Drain();
            continue;
        }
        if (!decoder_.IsOpen()) {
            // After a failed open the remaining records are read and dropped until the file ends.
            if (decoder_failed_) continue;
            if (!decoder_.Open(DetectCodec(rec->packet))) {
                decoder_failed_ = true;
                continue;
            }
        }
        const std::int64_t pts = next_pts_++;
        times_[pts] = rec->time;
        decoder_.Send(rec->packet, pts);
    }
    return nullptr;
}

vdl::platform::av::FramePtr tmjpgfilereader_ffmpeg::NextFrame(double& time) {
    time = 0;
    // Replayed frames return here, before AddFrame, so stepping back does not store a frame twice.
    if (auto f = history_.StepForward(time)) return f;
    auto f = Decode(time);
    if (f) history_.AddFrame(f.get(), time);
    return f;
}

QImage tmjpgfilereader_ffmpeg::ReadBitmap(double& time) {
    const auto f = NextFrame(time);
    return f ? converter_.Convert(f.get()) : QImage();
}

std::optional<std::size_t> tmjpgfilereader_ffmpeg::ReadBitmapToView(double& time,
                                                                    std::span<std::uint8_t> view) {
    const auto f = NextFrame(time);
    if (!f) return std::nullopt;
    return WriteFrameToView(f.get(), converter_, view);
}

std::optional<rec::JpegPicture> tmjpgfilereader_ffmpeg::ReadFrame(double& time) {
    const QImage bitmap = ReadBitmap(time);
    if (bitmap.isNull()) return std::nullopt;
    return platform::EncodeJpeg(bitmap, 90);
}

void tmjpgfilereader_ffmpeg::SkipFrame() {
    double time = 0;
    NextFrame(time);
}

void tmjpgfilereader_ffmpeg::StepBack() {
    double time = 0;
    // Two steps, because the next read moves one forward: after frames 0 to 4, that read gives
    // frame 3.
    history_.StepBack(time);
    history_.StepBack(time);
}

bool tmjpgfilereader_ffmpeg::ReadTimestamp(double&) {
    throw platform::VdlError("getnexttimestamp : not yet impl");
}

void tmjpgfilereader_ffmpeg::SetPercent(std::int32_t percent) {
    percent = std::clamp(percent, 0, 100);
    // Multiplied before dividing, in 64 bits: 50 percent of 999 bytes is 49950 / 100 = 499, where
    // 50 / 100 would give 0.
    JumpTo(GetSize() * percent / 100);
}

std::int32_t tmjpgfilereader_ffmpeg::GetPercent() {
    if (eof_) return 100;
    const std::int64_t size = GetSize();
    if (size <= 0) return 0;
    // Rounded to the nearest whole: 65536 bytes fed of 200000 is 32.768, answered as 33.
    const double p =
        std::nearbyint(static_cast<double>(GetPosition()) * 100.0 / static_cast<double>(size));
    return static_cast<std::int32_t>(std::clamp(p, 0.0, 100.0));
}

std::int64_t tmjpgfilereader_ffmpeg::GetSize() {
    return file_.GetSize64();
}

std::int64_t tmjpgfilereader_ffmpeg::GetPosition() {
    return records_.FedTo();
}

void tmjpgfilereader_ffmpeg::Rewind() {
    JumpTo(0);
}

void tmjpgfilereader_ffmpeg::SeekEnd() {
    // The lower bound matters for an empty file, where size - 1 would be -1.
    JumpTo(std::max<std::int64_t>(GetSize() - 1, 0));
}

}  // namespace vdl::reader
