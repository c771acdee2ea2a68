#include "ui/liveview/timagex.h"

#include <cstdio>
#include <ctime>

#include <QPainter>

namespace vdl::ui {

namespace {

// VARDOLIN_TRACE_FIRST_FRAME=1 prints one line on standard error when the first picture is
// painted: the monotonic clock (CLOCK_MONOTONIC, ms) at that moment, so that a script that
// read the same clock when it started the program gets the start-to-first-frame time.
void TraceFirstFrame() {
    static const bool wanted = qEnvironmentVariableIntValue("VARDOLIN_TRACE_FIRST_FRAME") != 0;
    static bool done = false;  // painting happens on the main thread only
    if (!wanted || done) return;
    done = true;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::fprintf(stderr, "vardolin: first frame painted at monotonic %.3f ms\n",
                 static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6);
    std::fflush(stderr);
}

}  // namespace

TImagex::TImagex(QWidget* parent) : QWidget(parent) {
    resize(105, 105);
    setAttribute(Qt::WA_OpaquePaintEvent, true);
}

void TImagex::SetPicture(const QImage& picture) {
    LivePicture scene;
    scene.picture = picture;
    SetScene(std::move(scene));
}

void TImagex::SetScene(LivePicture scene) {
    scene_ = std::move(scene);
    Changed();
}

void TImagex::SetCenter(bool v) {
    center_ = v;
    Changed();
}
void TImagex::SetStretch(bool v) {
    stretch_ = v;
    Changed();
}
void TImagex::SetTransparent(bool v) {
    transparent_ = v;
    Changed();
}
void TImagex::SetAutoSize(bool v) {
    auto_size_ = v;
    Changed();
}

void TImagex::Changed() {
    if (auto_size_ && !scene_.picture.isNull()) resize(scene_.picture.size());
    // Opaque only when the picture covers the whole control.
    const bool covers =
        stretch_ || (!scene_.picture.isNull() && scene_.picture.width() >= width() &&
                     scene_.picture.height() >= height());
    setAttribute(Qt::WA_OpaquePaintEvent, covers && !transparent_);
    update();
}

QRect TImagex::DestRect() const {
    if (stretch_) return rect();
    const QSize s = scene_.picture.size();
    if (center_) return QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s);
    return QRect(QPoint(0, 0), s);
}

QImage TImagex::Canvas() const {
    QImage out(size(), QImage::Format_RGB32);
    out.fill(palette().color(QPalette::Button));
    {
        QPainter p(&out);
        const QRect dest = DestRect();
        p.translate(dest.topLeft());
        RenderLivePicture(p, scene_, dest.size());
    }
    return out.convertToFormat(QImage::Format_BGR888);
}

void TImagex::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (testAttribute(Qt::WA_OpaquePaintEvent) == false && !transparent_) {
        p.fillRect(rect(), palette().color(QPalette::Button));
    }
    const QRect dest = DestRect();
    p.translate(dest.topLeft());
    RenderLivePicture(p, scene_, dest.size());
    if (!scene_.picture.isNull()) TraceFirstFrame();
}

}  // namespace vdl::ui
