#pragma once
// The encoded-video recording reader (.fmpg) inside the reader program: the file's packets,
// from its first key frame on, through FFmpeg's decoder, one decoded frame per ReadBitmap.
// The last 30 frames are kept (as decoded, not as bitmaps) so that StepBack needs no decoding.
//
// Each packet goes into the decoder with a sequence number as its pts and the record's stamp
// is kept under that number, so a frame carries the time of its own packet even when the
// decoder gives frames later or in another order (B-frames) than their packets went in.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>

#include <QImage>

#include "platform/av/avhandles.h"
#include "reader/bgrconverter.h"
#include "reader/tplaybackframebuffer.h"
#include "reader/videodecoder.h"
#include "recordings/format/fmpgrecordparser.h"
#include "recordings/format/tfilestreamx.h"
#include "recordings/format/tmjpgfilereader.h"

namespace vdl::reader {

class tmjpgfilereader_ffmpeg final : public rec::tmjpgfilereader {
  public:
    static constexpr std::size_t kHistory = 30;

    // Opens the file and places it at its first key frame. Throws VdlError when the file
    // cannot be opened ("Et voi avata tiedostoa <name>"). The callbacks are not used.
    explicit tmjpgfilereader_ffmpeg(const std::filesystem::path& name, rec::PumpCallback pump = {},
                                    rec::RunInThreadCallback run_in_thread = {});

    // To percent (held to 0..100) of the file's bytes, then on to the next key frame; the
    // history is emptied.
    void SetPercent(std::int32_t percent) override;
    // 100 once the end was reached, else how far the feeding has got in the file's bytes.
    std::int32_t GetPercent() override;
    std::int64_t GetSize() override;
    // The feeding's position, ahead of the frame shown by what the decoder holds.
    std::int64_t GetPosition() override;
    // The frame re-encoded as JPEG (quality 90).
    std::optional<rec::JpegPicture> ReadFrame(double& time) override;
    QImage ReadBitmap(double& time) override;
    // The next frame as ReadBitmap gives it, written as a bitmap straight into view (see
    // WriteFrameToView): its length, or nullopt when there is no frame.
    std::optional<std::size_t> ReadBitmapToView(double& time, std::span<std::uint8_t> view);
    // Throws VdlError "getnexttimestamp : not yet impl".
    bool ReadTimestamp(double& time) override;
    void SkipFrame() override;
    // The next ReadBitmap returns the frame before the one last returned (the oldest of the
    // history at most).
    void StepBack() override;
    void Rewind() override;
    void SeekEnd() override;

    bool AtEnd() const { return eof_; }

  private:
    // The next frame, from the history when the cursor was stepped back, else decoded.
    vdl::platform::av::FramePtr NextFrame(double& time);
    vdl::platform::av::FramePtr Decode(double& time);
    std::optional<rec::FmpgRecord> NextRecord();
    void JumpTo(std::int64_t offset);

    rec::TFileStreamx file_;
    rec::FmpgRecordParser records_;
    VideoDecoder decoder_;
    bool decoder_failed_ = false;
    BgrConverter converter_;
    tplaybackframebuffer history_{kHistory};
    std::map<std::int64_t, double> times_;  // stamp by the pts its packet went in with
    std::int64_t next_pts_ = 0;
    bool eof_ = false;
};

}  // namespace vdl::reader
