#include "engine/streams/decodedframe.h"

#include <algorithm>
#include <mutex>
#include <utility>

extern "C" {
#include <libswscale/swscale.h>
}

#include "platform/av/avhandles.h"
#include "platform/av/bgrscaler.h"

namespace vdl::engine::streams {

namespace {

// The full-size conversion of one decoder, shared by its frames: a frame may be converted on
// any thread, after the decoder has moved on.
struct SharedScaler {
    std::mutex mu;
    vdl::platform::av::BgrScaler scaler{SWS_POINT};
};

}  // namespace

struct DecodedFrame::Source {
    std::mutex mu;
    // Until the full picture is made: the decoder's picture (a reference, no copy of pixels).
    vdl::platform::av::FramePtr frame;
    std::shared_ptr<SharedScaler> scaler;
    QImage full;
    bool tried = false;
};

struct DecodedFrameMaker::State {
    vdl::platform::av::BgrScaler quarter{SWS_POINT};
    std::shared_ptr<SharedScaler> full = std::make_shared<SharedScaler>();
};

QSize QuarterSize(QSize full) {
    return {std::max(1, full.width() / 4), std::max(1, full.height() / 4)};
}

DecodedFrame::DecodedFrame(QImage bgr) {
    if (bgr.isNull()) return;
    if (bgr.format() != QImage::Format_BGR888) bgr = bgr.convertToFormat(QImage::Format_BGR888);
    size_ = bgr.size();
    const QSize q = QuarterSize(size_);
    quarter_ = bgr.scaled(q.width(), q.height(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    source_ = std::make_shared<Source>();
    source_->full = std::move(bgr);
    source_->tried = true;
}

QImage DecodedFrame::Full() const {
    if (!source_) return {};
    std::lock_guard lock(source_->mu);
    if (!source_->tried) {
        source_->tried = true;
        QImage out(size_.width(), size_.height(), QImage::Format_BGR888);
        if (!out.isNull()) {
            std::lock_guard scaler_lock(source_->scaler->mu);
            if (source_->scaler->scaler.Convert(*source_->frame, size_.width(), size_.height(),
                                                out.bits(),
                                                static_cast<int>(out.bytesPerLine()))) {
                source_->full = std::move(out);
            }
        }
        // The decoder's buffer goes back to it.
        source_->frame.reset();
        source_->scaler.reset();
    }
    return source_->full;
}

DecodedFrameMaker::DecodedFrameMaker() : state_(std::make_unique<State>()) {}

DecodedFrameMaker::~DecodedFrameMaker() = default;

DecodedFrame DecodedFrameMaker::Make(const AVFrame& frame) {
    DecodedFrame out;
    if (frame.width <= 0 || frame.height <= 0) return out;
    const QSize size(frame.width, frame.height);
    const QSize q = QuarterSize(size);
    QImage quarter(q.width(), q.height(), QImage::Format_BGR888);
    if (quarter.isNull() ||
        !state_->quarter.Convert(frame, q.width(), q.height(), quarter.bits(),
                                 static_cast<int>(quarter.bytesPerLine()))) {
        return out;
    }
    auto source = std::make_shared<DecodedFrame::Source>();
    source->frame = vdl::platform::av::RefFrame(&frame);
    if (!source->frame) return out;
    source->scaler = state_->full;
    out.source_ = std::move(source);
    out.quarter_ = std::move(quarter);
    out.size_ = size;
    return out;
}

}  // namespace vdl::engine::streams
