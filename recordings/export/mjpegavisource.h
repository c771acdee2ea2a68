#pragma once
// The frames of a list of motion-JPEG hour files, one after the other in the list's order and
// with no time filter, as the frame source of an AVI export. Files without frames are passed
// over; a damaged picture is skipped. Every frame is turned first (when asked) and then scaled
// to the export's frame size, which is the size of the list's first frame, so a turned or
// differently sized frame never breaks the stream.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <QSize>

#include "recordings/format/mjpgfilereader.h"

namespace vdl::rec {

class MjpegAviSource {
  public:
    struct Options {
        bool flip = false;
        // Draws the caption of a frame of this time into the bitmap; empty: captions are off.
        std::function<void(QImage& bitmap, double time)> caption;
        // The operator's "Peru": the export ends before the next frame.
        std::function<bool()> cancelled;
        // The progress window's label.
        std::function<void(const std::string& text)> label;
    };

    MjpegAviSource(std::vector<std::string> files, Options options);

    // The size of the first frame of the list; the reading starts again from the list's first
    // frame afterwards. Raises VdlError when a file cannot be opened or no file has a frame.
    QSize FrameSize();
    // The frame callback of the export.
    void NextFrame(int frame, QImage& bitmap, bool& end);
    // How far the current file has been read, 0..100.
    int Percent();

  private:
    // The next decodable picture of the list and its time; a null image at the end.
    QImage ReadPicture(double& time);
    void OpenFile(std::size_t index);

    std::vector<std::string> files_;
    Options options_;
    std::size_t index_ = 0;
    std::unique_ptr<MjpgFileReader> reader_;
};

}  // namespace vdl::rec
