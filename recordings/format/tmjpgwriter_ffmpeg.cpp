/*
 * Writes encoded video packets as marker-led records and leaves gathering, hour changes and the
 * file itself to the base writer. When the base creates a new file, a hook saves a small bitmap of
 * the camera's picture beside it.
 */
#include "recordings/format/tmjpgwriter_ffmpeg.h"

#include <string_view>
#include <utility>

#include "platform/bmpcodec.h"
#include "recordings/format/stamps.h"

namespace vdl::rec {

namespace {

constexpr std::string_view kKeyMarker = "--myframekey\r";
constexpr std::string_view kOrdinaryMarker = "--myframeord\r";
constexpr std::string_view kTimestamp = "--mytimestamp\r";
constexpr std::string_view kBoundary = "--myboundary";
// Held apart from the boundary because EndRecord takes a record's last bytes as its argument.
constexpr std::string_view kRecordEnd = "\r";

void Append(std::vector<std::uint8_t>& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
}

}  // namespace

// The false lets a file begin with a text marker; with true the base would drop everything before
// the first FF D8 FF.
tmjpgwriter_ffmpeg::tmjpgwriter_ffmpeg(platform::Clock& clock, FolderSource record_folder,
                                       PictureSource current_picture)
    : tmjpgwriter(clock, std::move(record_folder), ".fmpg", false),
      picture_(std::move(current_picture)) {}

void tmjpgwriter_ffmpeg::WriteKeyMarker() {
    WriteText(kKeyMarker);
}

void tmjpgwriter_ffmpeg::WriteOrdinaryMarker() {
    WriteText(kOrdinaryMarker);
}

void tmjpgwriter_ffmpeg::WriteBoundary() {
    WriteText(kBoundary);
    EndRecord(kRecordEnd);
}

void tmjpgwriter_ffmpeg::WritePacket(std::span<const std::uint8_t> packet, bool key,
                                     double datetime) {
    key ? WriteKeyMarker() : WriteOrdinaryMarker();
    WriteText(packet);
    WriteTimestamp(datetime);
    WriteBoundary();
}

// Must stay byte for byte what WritePacket writes. A packet of 1000 bytes adds 13 + 1000 + 14 + 14
// + 12 + 1 = 1054 bytes, whichever marker it has.
void tmjpgwriter_ffmpeg::AppendRecord(std::vector<std::uint8_t>& out,
                                      std::span<const std::uint8_t> packet, bool key,
                                      double datetime) {
    Append(out, key ? kKeyMarker : kOrdinaryMarker);
    out.insert(out.end(), packet.begin(), packet.end());
    Append(out, kTimestamp);
    Append(out, TimestampText(datetime));
    Append(out, kBoundary);
    Append(out, kRecordEnd);
}

// Takes no lock itself, but through FileCreated it runs with the writer's lock held, so the
// picture source must not call back into the writer.
void tmjpgwriter_ffmpeg::SaveThumbnail(const std::string& hour_file) {
    const QImage picture = picture_ ? picture_() : QImage();
    if (picture.isNull()) return;
    const QImage thumb = picture.scaled(70, 55, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_BGR888);
    platform::WriteBmpFile(hour_file + ".bmp", thumb);
}

// Runs only for a name that did not exist before, so when the camera has no picture at that moment
// the hook does not try again for that file.
void tmjpgwriter_ffmpeg::FileCreated(const std::string& name) {
    SaveThumbnail(name);
}

}  // namespace vdl::rec
