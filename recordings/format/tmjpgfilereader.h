#pragma once
// The frame-reader interface every recording user holds: the player, the slave players, the
// search, the AVI export and the remote player. Behind it stand the motion-JPEG reader of this
// library (MjpgFileReader) and, for encoded-video files, the reader link to the reader program.
// OpenRecordingReader picks one by the file name. The caller owns the reader; a reader is used
// by the one thread that created it.
//
// Times are stored date-times (days since 1899-12-30, local time); 0 means "no time".
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QImage>

namespace vdl::rec {

// Processes one pending message of the caller's loop while a reader waits on the reader link.
using PumpCallback = std::function<void()>;
// Runs the given work on the thread the caller chooses.
using RunInThreadCallback = std::function<void(const std::function<void()>&)>;

// A recorded frame: the JPEG picture's bytes as they were received from the camera.
using JpegPicture = std::vector<std::uint8_t>;

class tmjpgfilereader {
  public:
    virtual ~tmjpgfilereader() = default;

    // Jumps to percent (held to 0..100) of the file's bytes.
    virtual void SetPercent(std::int32_t percent) = 0;
    // How far the frames read have got, 0..100, from the estimated frame count.
    virtual std::int32_t GetPercent() = 0;
    virtual std::int64_t GetSize() = 0;
    // The read position in bytes: just past the last frame or stamp handed out.
    virtual std::int64_t GetPosition() = 0;
    // Ends the reader's outside resources (the reader link); the file readers have none.
    virtual void Close() {}

    // The next frame with its time; none at the end of the data.
    virtual std::optional<JpegPicture> ReadFrame(double& time) = 0;
    // The next frame decoded; a null image at the end or when the picture is damaged.
    virtual QImage ReadBitmap(double& time);
    // Passes over one frame, giving only its time; false at the end of the data.
    virtual bool ReadTimestamp(double& time) = 0;
    virtual void SkipFrame() = 0;
    // Moves back so that the next ReadFrame returns the frame before the last one returned.
    virtual void StepBack() = 0;
    virtual void Rewind() = 0;
    // To the end: the next ReadFrame returns none.
    virtual void SeekEnd() = 0;

  protected:
    tmjpgfilereader() = default;
    tmjpgfilereader(const tmjpgfilereader&) = delete;
    tmjpgfilereader& operator=(const tmjpgfilereader&) = delete;
};

}  // namespace vdl::rec
