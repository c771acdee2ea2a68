/*
 * Compresses a decoded frame on first demand and keeps the outcome, failure included, under one
 * mutex.
 */
#include "engine/camera/framejpeg.h"

#include <exception>
#include <utility>

#include "platform/jpeg.h"

namespace vdl::engine {

FrameJpeg::FrameJpeg(streams::DecodedFrame frame, int quality)
    : frame_(std::move(frame)), quality_(quality) {}

FrameJpeg::Bytes FrameJpeg::Get() const {
    std::lock_guard lock(mu_);
    // Null means not tried yet; a failure stores a non-null pointer to an empty vector.
    if (!bytes_) {
        std::vector<std::uint8_t> out;
        try {
            const QImage full = frame_.Full();
            if (!full.isNull()) out = vdl::platform::EncodeJpeg(full, quality_);
        } catch (const std::exception&) {
            out.clear();  // asked again later, it would fail again: kept empty
        }
        bytes_ = std::make_shared<const std::vector<std::uint8_t>>(std::move(out));
    }
    return bytes_;
}

// True after a failed attempt too; waits while Get is compressing.
bool FrameJpeg::Compressed() const {
    std::lock_guard lock(mu_);
    return bytes_ != nullptr;
}

}  // namespace vdl::engine
