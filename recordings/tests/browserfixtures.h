#pragma once
// Fixtures of the browser tests: folders of hour files and pictures, JPEG variants.
#include <QBuffer>
#include <QImageWriter>

#include "platform/datetime.h"
#include "recordings/browser/browsericons.h"
#include "recordings/tests/exportfixtures.h"

namespace vdl::rec::testkit {

inline std::span<const std::uint8_t> AsBytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

inline BrowserIcons TestIcons() {
    return MakeBrowserIcons(QColor(212, 208, 200));
}

inline std::string ProgressiveJpegOf(const QImage& img) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.setQuality(85);
    writer.write(img.convertToFormat(QImage::Format_RGB32));
    return bytes.toStdString();
}

// An EXIF picture: an APP1 segment ("Exif" header, a little TIFF filler, the embedded
// thumbnail JPEG) followed by the main picture's own segments.
inline std::string ExifJpegOf(const std::string& embedded, const std::string& main_picture) {
    std::string segment = std::string("Exif\0\0", 6) + "II*" + std::string(13, '\0') + embedded;
    const std::size_t length = segment.size() + 2;
    std::string out = "\xFF\xD8\xFF\xE1";
    out += static_cast<char>(length >> 8);
    out += static_cast<char>(length & 0xFF);
    out += segment;
    out += main_picture.substr(2);  // the main picture without its own start marker
    return out;
}

}  // namespace vdl::rec::testkit
