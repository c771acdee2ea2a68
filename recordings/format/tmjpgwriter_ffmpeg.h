#pragma once
// The encoded-video hour-file writer: record folder + "YYYYMMDDHH" + ".fmpg", a run of records
//   "--myframekey" or "--myframeord", CR, the packet as the decoder delivered it,
//   "--mytimestamp" CR, 14 digits, "--myboundary" CR
// A new file gets a 70x55 thumbnail beside it (name + ".bmp") from the camera's picture.
//
// Packets are written on the stream getter's thread while camera stop closes the writer on the
// main thread: every call takes the writer's lock, and a close that falls inside a record drops
// that record whole.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include <QImage>

#include "recordings/format/tmjpgwriter.h"

namespace vdl::rec {

class tmjpgwriter_ffmpeg : public tmjpgwriter {
  public:
    // The camera's current picture, a null image when it has none yet. Called on the writing
    // thread while the writer's lock is held.
    using PictureSource = std::function<QImage()>;

    tmjpgwriter_ffmpeg(platform::Clock& clock, FolderSource record_folder,
                       PictureSource current_picture);

    // A record is a marker, the packet (WriteText), WriteTimestamp and WriteBoundary. The run of
    // buffered records a recording starts with is written with WriteText before the first
    // marker and goes to the file in the same append.
    void WriteKeyMarker();
    void WriteOrdinaryMarker();
    void WriteBoundary() override;
    // A whole record: marker, packet, time stamp and boundary.
    void WritePacket(std::span<const std::uint8_t> packet, bool key, double datetime);

    // The record of one packet as the file holds it, added to out (for buffers that keep
    // records before they go to a file).
    static void AppendRecord(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> packet,
                             bool key, double datetime);

    // Writes hour_file + ".bmp", a 70x55 24-bit stretch of the camera's picture; nothing when
    // there is no picture. Throws VdlError when the bitmap cannot be written.
    void SaveThumbnail(const std::string& hour_file);

  protected:
    void FileCreated(const std::string& name) override;

  private:
    PictureSource picture_;
};

}  // namespace vdl::rec
