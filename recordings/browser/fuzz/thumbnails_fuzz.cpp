// Any bytes as the head of a recording, a picture, an EXIF picture or an encoded recording's
// bitmap: every thumbnail builder must come back with an 80 × 80 picture and never fault.
#include <cstdint>
#include <algorithm>
#include <span>


#include "recordings/browser/thumbnailbuilders.h"
#include "testing/fuzzcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vdl::rec;
    static const BrowserIcons icons = MakeBrowserIcons(QColor(212, 208, 200));
    const std::span<const std::uint8_t> bytes(data, size);
    const bool flip = size > 0 && (data[0] & 1);
    auto fits = [](const QImage& image) { return image.width() == kCellSize && image.height() == kCellSize; };
    vdl::testing::Check(fits(MjpgThumbnailOf(bytes, icons, flip)));
    vdl::testing::Check(fits(JpegThumbnailOf(bytes, icons, flip)));
    vdl::testing::Check(fits(FmpgThumbnailOf(bytes, icons, flip)));
    QImage exif;
    ExifThumbnailOf(bytes.first(std::min(size, kExifHeadRead)), icons, exif);
    vdl::testing::Check(fits(exif));
    (void)IsExifJpeg(bytes);
    return 0;
}
