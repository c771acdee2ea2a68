/*
 * Serves the views' requests for a frame at some size. ForShown turns the wanted size into a
 * denominator through FullSize and DenominatorFor, and Picture then looks in the camera's entry
 * for that scale or decodes into it. A frame without JPEG bytes bypasses the entries.
 */
#include "ui/liveview/decodedframes.h"

#include <cstddef>

#include "platform/error.h"
#include "platform/jpeg.h"

namespace vdl::ui {

namespace {

int Slot(int denom) {
    switch (denom) {
        case 1:
            return 0;
        case 2:
            return 1;
        case 4:
            return 2;
        default:
            return 3;
    }
}

// Rounds up: a height of 1081 at 1/8 gives 1088 / 8 = 136, not 135.
int Scaled(int full, int denom) {
    return (full + denom - 1) / denom;
}

}  // namespace

std::optional<QSize> DecodedFrames::FullSize(const vdl::engine::CameraFrame& frame) {
    if (frame.bytes && !frame.bytes->empty()) {
        try {
            const auto info = vdl::platform::ReadJpegInfo(*frame.bytes);
            // An unreadable header is no error here; the size is then sought in the other sources.
            if (info.width > 0 && info.height > 0) return QSize(info.width, info.height);
        } catch (const std::exception&) {
        }
    }
    if (frame.decoded && !frame.decoded->Frame().IsNull()) return frame.decoded->Frame().Size();
    if (!frame.picture.isNull()) return frame.picture.size() * 4;
    return std::nullopt;
}

int DecodedFrames::DenominatorFor(QSize full, QSize shown) {
    // Full 1920 x 1080 shown at 500 x 280: 1/8 gives 240 x 135 and 1/4 gives 480 x 270, both too
    // small, so 1/2 with 960 x 540 is taken.
    for (int denom : {8, 4, 2}) {
        if (Scaled(full.width(), denom) >= shown.width() &&
            Scaled(full.height(), denom) >= shown.height()) {
            return denom;
        }
    }
    return 1;
}

QImage DecodedFrames::Picture(const vdl::engine::CameraFrame& frame, int denom) {
    denom = denom == 1 || denom == 2 || denom == 4 ? denom : 8;
    const bool jpeg = frame.bytes && !frame.bytes->empty();
    // ForShown answers a decoded frame itself, so this call does not come back here.
    if (!jpeg && frame.decoded && denom < 4) {
        const QSize full = frame.decoded->Frame().Size();
        return ForShown(frame, QSize(Scaled(full.width(), denom), Scaled(full.height(), denom)));
    }
    if (!jpeg) {
        if (frame.picture.isNull())
            throw vdl::platform::VdlError("JPEG-tiedoston luonti ei onistu");
        return frame.picture;
    }
    if (frame.index < 0) throw vdl::platform::VdlError("JPEG-tiedoston luonti ei onistu");
    const auto i = static_cast<std::size_t>(frame.index);
    if (entries_.size() <= i) entries_.resize(i + 1);
    Entry& e = entries_[i];
    // Compares pointers, not contents. The entry keeps the old bytes alive, so a new frame's
    // buffer cannot reuse their address and pass for the old frame.
    if (e.bytes != frame.bytes) e = Entry{frame.bytes, {}};
    QImage& slot = e.scaled[Slot(denom)];
    if (!slot.isNull()) return slot;
    if (denom == 4 && !frame.picture.isNull() && frame.picture.format() == QImage::Format_BGR888) {
        slot = frame.picture;
        return slot;
    }
    slot = vdl::platform::DecodeJpeg(*frame.bytes, denom);
    ++decodes_;
    return slot;
}

QImage DecodedFrames::ForShown(const vdl::engine::CameraFrame& frame, QSize shown) {
    const bool jpeg = frame.bytes && !frame.bytes->empty();
    if (!jpeg && frame.decoded) {
        // Made once per size on the frame itself, shared by every view drawing that size.
        const QImage picture = frame.decoded->Frame().Shown(shown);
        if (picture.isNull()) throw vdl::platform::VdlError("JPEG-tiedoston luonti ei onistu");
        return picture;
    }
    const auto full = FullSize(frame);
    if (!full) throw vdl::platform::VdlError("JPEG-tiedoston luonti ei onistu");
    return Picture(frame, DenominatorFor(*full, shown));
}

}  // namespace vdl::ui
