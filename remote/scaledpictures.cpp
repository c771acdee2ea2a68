/*
 * Decodes a JPEG at reduced size, resizes it to the requested width and encodes it again, keeping
 * the latest result for each camera and width. For takes the map lock just long enough to find an
 * entry, then scales under that entry's own lock. Callers get a shared pointer, either to the
 * scaled bytes or to the frame they passed in.
 */
#include "remote/scaledpictures.h"

#include <QImage>
#include <algorithm>

#include "platform/jpeg.h"

namespace vdl::remote {

std::optional<std::vector<std::uint8_t>> ScaledJpeg(std::span<const std::uint8_t> jpeg,
                                                    int maxwidth) {
    if (maxwidth <= 0) return std::nullopt;
    try {
        const auto info = vdl::platform::ReadJpegInfo(jpeg);
        if (info.width <= 0 || maxwidth >= info.width) return std::nullopt;
        // Decode no larger than needed: the decoder's own reduction is far cheaper than
        // scaling the full picture down.
        int denom = 1;
        while (denom < 8 && info.width / (denom * 2) >= maxwidth) denom *= 2;
        // For a 1920 wide picture and maxwidth 400, denom stops at 4: 480 is still wide enough,
        // 240 would need enlarging.
        const QImage picture = vdl::platform::DecodeJpeg(jpeg, denom);
        if (picture.isNull()) return std::nullopt;
        // Uses the full picture's proportions, and at least one row for very flat pictures.
        const int height = std::max(
            1, static_cast<int>(static_cast<double>(info.height) / info.width * maxwidth));
        const QImage scaled =
            picture.width() == maxwidth && picture.height() == height
                ? picture
                : picture.scaled(maxwidth, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        auto encoded = vdl::platform::EncodeJpeg(scaled, kScaledJpegQuality);
        if (encoded.empty()) return std::nullopt;
        return encoded;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

ScaledPictures::Bytes ScaledPictures::For(int camera, int maxwidth, const Bytes& frame) {
    if (maxwidth <= 0 || !frame) return frame;
    std::shared_ptr<Entry> entry;
    {
        std::lock_guard lock(mu_);
        const std::pair key{camera, maxwidth};
        // A caller still using the erased entry keeps it alive through its own pointer.
        if (entries_.size() >= kMaxEntries && !entries_.count(key)) entries_.erase(entries_.begin());
        auto& slot = entries_[key];
        if (!slot) slot = std::make_shared<Entry>();
        entry = slot;
    }
    std::lock_guard making(entry->making);
    // Compares pointers, not bytes; holding source keeps that address from being reused by a newer
    // frame.
    if (entry->source != frame) {
        auto scaled = ScaledJpeg(*frame, maxwidth);
        entry->scaled = scaled ? std::make_shared<const std::vector<std::uint8_t>>(std::move(*scaled))
                               : frame;
        entry->source = frame;
    }
    return entry->scaled;
}

}  // namespace vdl::remote
