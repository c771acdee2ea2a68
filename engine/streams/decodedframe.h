#pragma once
// One picture as a stream decoder hands it on: the quarter-size picture that the views and
// the motion comparison take is converted at once, while the decoder has the frame; the
// full-size 24-bit picture only when something asks for it (a compressed copy, a re-encoder,
// a caption, the clipboard), once, and shared by every copy of the frame. Copies are cheap
// handles to one picture; any thread may ask for the full picture.
#include <memory>

#include <QImage>
#include <QSize>

struct AVFrame;

namespace vdl::engine::streams {

class DecodedFrame {
  public:
    DecodedFrame() = default;
    // A picture already in memory; its quarter is taken by nearest pixels.
    explicit DecodedFrame(QImage bgr);

    bool IsNull() const { return size_.isEmpty(); }
    QSize Size() const { return size_; }
    // Format_BGR888, max(1, width / 4) x max(1, height / 4).
    const QImage& Quarter() const { return quarter_; }
    // Format_BGR888 at full size; null when the conversion fails.
    QImage Full() const;

  private:
    friend class DecodedFrameMaker;
    struct Source;

    std::shared_ptr<Source> source_;
    QImage quarter_;
    QSize size_;
};

// The decoder thread's side: converts each decoded frame's quarter now and keeps what its
// full picture needs for later. One per decoder; one thread.
class DecodedFrameMaker {
  public:
    DecodedFrameMaker();
    ~DecodedFrameMaker();
    DecodedFrameMaker(const DecodedFrameMaker&) = delete;
    DecodedFrameMaker& operator=(const DecodedFrameMaker&) = delete;

    // A null frame when the picture cannot be converted.
    DecodedFrame Make(const AVFrame& frame);

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// The size of the quarter picture of a full picture.
QSize QuarterSize(QSize full);

}  // namespace vdl::engine::streams
