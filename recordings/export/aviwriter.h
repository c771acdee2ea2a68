#pragma once
// An AVI file written frame by frame with FFmpeg's AVI muxer: one video stream with a frame
// rate and a title, frames given as 24-bit bitmaps of the stream's size and numbered from 0.
// The compressor is one of a short list; uncompressed frames are stored as BGR24 rows, as a
// 24-bit device-independent bitmap holds them.
//
// Every failure, a write error (full disk, file size limit) among them, raises VdlError with
// FFmpeg's or the system's text. The file is finished (trailer written, closed) by Close or, on
// any other way out, by the destructor.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QImage>

namespace vdl::rec {

enum class AviCompressor { Uncompressed, MotionJpeg, Mpeg4, H264 };

// The names the compressor choice offers, in the order of AviCompressor.
const std::vector<std::string>& AviCompressorNames();

class AviWriter {
  public:
    // Creates the file (replacing one of that name) and writes the stream header. Width and
    // height must be positive; H.264 and MPEG-4 need them even.
    AviWriter(const std::string& path, int width, int height, int rate,
              const std::string& stream_name, AviCompressor compressor);
    ~AviWriter();
    AviWriter(const AviWriter&) = delete;
    AviWriter& operator=(const AviWriter&) = delete;

    // Writes the bitmap (converted to 24-bit first when it is not; scaled when its size is not
    // the stream's) as the next frame.
    void WriteFrame(const QImage& bitmap);
    // Flushes delayed frames, writes the index and closes the file.
    void Close();

    std::int64_t FramesWritten() const { return frames_; }

  private:
    struct State;
    std::unique_ptr<State> s_;
    std::int64_t frames_ = 0;
};

}  // namespace vdl::rec
