#include "engine/streams/decodedframe.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

extern "C" {
#include <libswscale/swscale.h>
}

#include "engine/streams/picturepool.h"
#include "platform/av/avhandles.h"
#include "platform/av/bgrscaler.h"
#include "platform/av/imageframe.h"
#include "platform/pictureroom.h"

namespace vdl::engine::streams {

namespace {

std::atomic<std::uint64_t> full_conversions{0};

// The conversions a decoder's frames share: a frame may be converted on any thread, after
// the decoder has moved on. A view drawing at a steady size keeps its swscale context.
constexpr std::size_t kShownSizes = 4;

// A picture made smaller is scaled with swscale's tent filter, widened with the ratio so that
// every source pixel counts (at a third of 1080p half the cost of bicubic); one made larger
// with bicubic, the ffmpeg program's own, which keeps edges sharper when zoomed in.
int ShownFilter(QSize frame, QSize shown) {
    return shown.width() <= frame.width() && shown.height() <= frame.height() ? SWS_BILINEAR
                                                                                : SWS_BICUBIC;
}

}  // namespace

struct DecodedFrame::Shared {
    struct ShownScaler {
        QSize size;
        int filter = 0;
        std::unique_ptr<vdl::platform::av::BgrScaler> scaler;
    };

    std::mutex mu;
    vdl::platform::av::BgrScaler full{SWS_POINT};
    std::vector<ShownScaler> shown;  // the most recently used first
    PicturePool pool;

    vdl::platform::av::BgrScaler& ShownScalerFor(QSize frame, QSize size) {
        const int filter = ShownFilter(frame, size);
        auto it = std::find_if(shown.begin(), shown.end(), [&](const ShownScaler& s) {
            return s.size == size && s.filter == filter;
        });
        if (it == shown.end()) {
            if (shown.size() >= kShownSizes) shown.pop_back();
            shown.push_back({size, filter,
                             std::make_unique<vdl::platform::av::BgrScaler>(filter,
                                                                            AV_PIX_FMT_BGRA)});
            it = shown.end() - 1;
        }
        std::rotate(shown.begin(), it, it + 1);
        return *shown.front().scaler;
    }
};

struct DecodedFrame::Source {
    std::mutex mu;
    // The decoder's picture (a reference, no copy of pixels), or for a picture that arrived in
    // memory a frame over its rows.
    vdl::platform::av::FramePtr frame;
    std::shared_ptr<Shared> shared;
    QImage full;
    bool tried = false;
    std::vector<QImage> shown;  // one for each size asked for
};

struct DecodedFrameMaker::State {
    vdl::platform::av::BgrScaler quarter{SWS_POINT};
    std::shared_ptr<DecodedFrame::Shared> shared = std::make_shared<DecodedFrame::Shared>();
};

QSize QuarterSize(QSize full) {
    return {std::max(1, full.width() / 4), std::max(1, full.height() / 4)};
}

std::uint64_t FullConversions() {
    return full_conversions.load();
}

DecodedFrame::DecodedFrame(QImage bgr)
    : DecodedFrame(FromPicture(std::move(bgr), std::make_shared<Shared>())) {}

DecodedFrame DecodedFrame::FromPicture(QImage bgr, std::shared_ptr<Shared> shared) {
    DecodedFrame out;
    if (bgr.isNull() || !shared) return out;
    // The shown pictures are converted from the picture's own rows, and swscale reads a run
    // past each of them: a decoded JPEG or BMP picture has that room and is taken as it is;
    // any other picture is copied into one that has it.
    bgr = vdl::platform::WithRoom(bgr, QImage::Format_BGR888);
    if (bgr.isNull()) return out;
    auto source = std::make_shared<Source>();
    // The frame reads the picture's rows in place; the picture lives as long as the frame.
    source->frame = vdl::platform::av::FrameOverImage(bgr);
    if (!source->frame) return out;
    out.size_ = bgr.size();
    const QSize q = QuarterSize(out.size_);
    out.quarter_ = bgr.scaled(q.width(), q.height(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    source->shared = std::move(shared);
    source->full = std::move(bgr);
    source->tried = true;
    out.source_ = std::move(source);
    return out;
}

QImage DecodedFrame::Full() const {
    if (!source_) return {};
    std::lock_guard lock(source_->mu);
    if (!source_->tried) {
        source_->tried = true;
        // Into a buffer of the decoder's pool: a camera converting every frame reuses a few.
        full_conversions.fetch_add(1);
        Shared& shared = *source_->shared;
        const AVFrame& frame = *source_->frame;
        source_->full = shared.pool.Fill(
            size_, QImage::Format_BGR888, [&](std::uint8_t* top_row, int stride) {
                std::lock_guard shared_lock(shared.mu);
                return shared.full.Convert(frame, size_.width(), size_.height(), top_row,
                                           stride);
            });
    }
    return source_->full;
}

QImage DecodedFrame::Shown(QSize size) const {
    if (!source_ || size.isEmpty() || !source_->frame) return {};
    std::lock_guard lock(source_->mu);
    for (const QImage& made : source_->shown)
        if (made.size() == size) return made;
    Shared& shared = *source_->shared;
    const AVFrame& frame = *source_->frame;
    // swscale makes an odd width of packed RGB with chroma at full width, in plain C and about
    // 2.7 times as slow (1080p to 619x349: 4.4 ms against 1.7): such a picture is made one
    // column wider and shown without that column.
    const int room = size.width() % 2;
    QImage picture = shared.pool.Fill(
        size, QImage::Format_RGB32,
        [&](std::uint8_t* top_row, int stride) {
            std::lock_guard shared_lock(shared.mu);
            return shared.ShownScalerFor(size_, size).Convert(frame, size.width() + room,
                                                       size.height(), top_row, stride);
        },
        room);
    if (!picture.isNull()) source_->shown.push_back(picture);
    return picture;
}

DecodedFrameMaker::DecodedFrameMaker() : state_(std::make_unique<State>()) {}

DecodedFrameMaker::~DecodedFrameMaker() = default;

DecodedFrame DecodedFrameMaker::Make(QImage picture) {
    return DecodedFrame::FromPicture(std::move(picture), state_->shared);
}

DecodedFrame DecodedFrameMaker::Make(const AVFrame& frame) {
    DecodedFrame out;
    if (frame.width <= 0 || frame.height <= 0) return out;
    const QSize size(frame.width, frame.height);
    const QSize q = QuarterSize(size);
    QImage quarter = vdl::platform::RoomyPicture(q, QImage::Format_BGR888);
    if (quarter.isNull() ||
        !state_->quarter.Convert(frame, q.width(), q.height(), quarter.bits(),
                                 static_cast<int>(quarter.bytesPerLine()))) {
        return out;
    }
    auto source = std::make_shared<DecodedFrame::Source>();
    source->frame = vdl::platform::av::RefFrame(&frame);
    if (!source->frame) return out;
    source->shared = state_->shared;
    out.source_ = std::move(source);
    out.quarter_ = std::move(quarter);
    out.size_ = size;
    return out;
}

}  // namespace vdl::engine::streams
