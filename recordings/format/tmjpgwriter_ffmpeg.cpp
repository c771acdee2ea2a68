#include "recordings/format/tmjpgwriter_ffmpeg.h"

#include <utility>

#include "platform/bmpcodec.h"

namespace vdl::rec {

tmjpgwriter_ffmpeg::tmjpgwriter_ffmpeg(platform::Clock& clock, FolderSource record_folder,
                                       PictureSource current_picture)
    : tmjpgwriter(clock, std::move(record_folder), ".fmpg", false),
      picture_(std::move(current_picture)) {}

void tmjpgwriter_ffmpeg::WriteKeyMarker() {
    WriteText("--myframekey");
    WriteText("\r");
}

void tmjpgwriter_ffmpeg::WriteOrdinaryMarker() {
    WriteText("--myframeord");
    WriteText("\r");
}

void tmjpgwriter_ffmpeg::WriteBoundary() {
    WriteText("--myboundary");
    EndRecord("\r");
}

void tmjpgwriter_ffmpeg::SaveThumbnail(const std::string& hour_file) {
    const QImage picture = picture_ ? picture_() : QImage();
    if (picture.isNull()) return;
    const QImage thumb = picture.scaled(70, 55, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_BGR888);
    platform::WriteBmpFile(hour_file + ".bmp", thumb);
}

void tmjpgwriter_ffmpeg::FileCreated(const std::string& name) {
    SaveThumbnail(name);
}

}  // namespace vdl::rec
