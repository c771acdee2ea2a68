/*
 * Feeds an AVI export from a list of motion-JPEG files. FrameSize measures the first decodable
 * picture and gives the export its bitmap size; NextFrame then pulls pictures one at a time
 * through ReadPicture, which moves on to the next file when the current one runs out. The open
 * reader and its index are the only reading position, and having no reader means starting from the
 * first file.
 */
#include "recordings/export/mjpegavisource.h"

#include "platform/error.h"
#include "platform/jpeg.h"

namespace vdl::rec {

MjpegAviSource::MjpegAviSource(std::vector<std::string> files, Options options)
    : files_(std::move(files)), options_(std::move(options)) {}

void MjpegAviSource::OpenFile(std::size_t index) {
    reader_.reset();
    index_ = index;
    reader_ = std::make_unique<MjpgFileReader>(files_.at(index));
}

QImage MjpegAviSource::ReadPicture(double& time) {
    if (!reader_) {
        if (files_.empty()) return {};
        OpenFile(0);
    }
    for (;;) {
        auto picture = reader_->ReadFrame(time);
        if (!picture) {
            if (index_ + 1 >= files_.size()) return {};
            OpenFile(index_ + 1);
            continue;
        }
        // After a failed decode the loop simply reads on from the same reader, so the caller sees
        // the next good picture.
        try {
            return vdl::platform::DecodeJpeg(*picture);
        } catch (const vdl::platform::VdlError&) {
            // A damaged picture in a recording costs that frame, not the export.
        }
    }
}

QSize MjpegAviSource::FrameSize() {
    if (files_.empty()) throw vdl::platform::VdlError("MJPEG -tiedostoja ei valittu");
    // Dropped before measuring so that the first file is the one measured, and again afterwards so
    // that the first NextFrame delivers the measured picture too.
    reader_.reset();
    double time = 0;
    const QImage first = ReadPicture(time);
    reader_.reset();
    if (first.isNull()) throw vdl::platform::VdlError("Tiedosto on tyhjä");
    return first.size();
}

void MjpegAviSource::NextFrame(int frame, QImage& bitmap, bool& end) {
    if (options_.cancelled && options_.cancelled()) {
        end = true;
        return;
    }
    double time = 0;
    QImage picture = ReadPicture(time);
    if (picture.isNull()) {
        end = true;
        return;
    }
    // Turn first, then scale: a turned frame keeps the stream's size.
    if (options_.flip) picture = picture.mirrored(true, true);
    // Stretches to fit without bars: a 640x480 picture in a 1280x720 stream becomes wider.
    if (picture.size() != bitmap.size())
        picture = picture.scaled(bitmap.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    bitmap = picture.convertToFormat(QImage::Format_BGR888);
    // Drawn after turning and scaling, so the caption itself stays upright and unscaled.
    if (options_.caption) options_.caption(bitmap, time);
    if (options_.label)
        options_.label("Käsitellään tiedostoa :" + std::to_string(index_ + 1) + " - " +
                       std::to_string(files_.size()) +
                       "Ruutujen kokonaismäärä:" + std::to_string(frame));
}

int MjpegAviSource::Percent() {
    return reader_ ? reader_->GetPercent() : 0;
}

}  // namespace vdl::rec
