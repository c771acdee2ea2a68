#pragma once
// One picture as a stream decoder hands it on: the quarter-size picture that the views and
// the motion comparison take is converted at once, while the decoder has the frame; the
// pictures the views draw are made from the decoder's own frame at the size they are drawn,
// in one swscale pass each, once per size and shared by every view of that size; the
// full-size 24-bit picture only when something asks for it (a compressed copy, a re-encoder,
// the clipboard), once. Copies are cheap handles to one picture; any thread may ask.
#include <cstdint>
#include <memory>

#include <QImage>
#include <QSize>

struct AVFrame;

namespace vdl::engine::streams {

class DecodedFrame {
  public:
    DecodedFrame() = default;
    // A picture already in memory; its quarter is taken by nearest pixels. A road that makes
    // one a frame takes DecodedFrameMaker::Make instead, which shares the conversions.
    explicit DecodedFrame(QImage bgr);

    bool IsNull() const { return size_.isEmpty(); }
    QSize Size() const { return size_; }
    // Format_BGR888, max(1, width / 4) x max(1, height / 4).
    const QImage& Quarter() const { return quarter_; }
    // Format_BGR888 at full size; null when the conversion fails.
    QImage Full() const;
    // Format_RGB32 at exactly `size`, scaled by swscale (bilinear when made smaller, bicubic
    // when made larger) in the colours the stream signals, for painting as it is. An odd
    // width is scaled to one column more, which is left out. Its buffer comes from the
    // decoder's pool and returns there when the last holder lets it go. Null when `size` is
    // empty or the conversion fails.
    QImage Shown(QSize size) const;

    // The conversions and the picture pool one decoder's frames share.
    struct Shared;

  private:
    friend class DecodedFrameMaker;
    struct Source;

    static DecodedFrame FromPicture(QImage bgr, std::shared_ptr<Shared> shared);

    std::shared_ptr<Source> source_;
    QImage quarter_;
    QSize size_;
};

// The decoder thread's side: converts each decoded frame's quarter now and keeps what its
// other pictures need for later. One per decoder; one thread.
class DecodedFrameMaker {
  public:
    DecodedFrameMaker();
    ~DecodedFrameMaker();
    DecodedFrameMaker(const DecodedFrameMaker&) = delete;
    DecodedFrameMaker& operator=(const DecodedFrameMaker&) = delete;

    // A null frame when the picture cannot be converted.
    DecodedFrame Make(const AVFrame& frame);
    // A picture already in memory (a JPEG or BMP frame decoded by the camera's thread), with
    // the same shared conversions and pool as the decoder's frames.
    DecodedFrame Make(QImage picture);

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// The size of the quarter picture of a full picture.
QSize QuarterSize(QSize full);

// Full-size 24-bit conversions made so far by every decoded frame of the process (the views
// never need one; tests count them).
std::uint64_t FullConversions();

}  // namespace vdl::engine::streams
