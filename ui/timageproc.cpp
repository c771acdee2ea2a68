/*
 * Edits two integers through sliders without owning them: Values supplies functions that read and
 * store the pair, so one window can serve several owners in turn. A slider movement goes through
 * Changed, which stores both numbers and then calls OnValuesChanged. The attaching_ flag keeps the
 * window's own slider updates out of that path.
 */
#include "ui/timageproc.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

namespace vdl::ui {

namespace {

QSlider* TrackBar(QWidget* parent, const char* name) {
    auto* bar = new QSlider(Qt::Horizontal, parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setRange(1, 40);
    return bar;
}

}  // namespace

Timageproc::Timageproc(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("Timageproc"));
    setWindowTitle(QStringLiteral("Kuvan parannus"));
    auto* grid = new QGridLayout(this);
    TrackBar1_ = TrackBar(this, "TrackBar1");
    TrackBar2_ = TrackBar(this, "TrackBar2");
    grid->addWidget(new QLabel(QStringLiteral("Leikkaa"), this), 0, 0);
    grid->addWidget(TrackBar1_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Syvyys"), this), 1, 0);
    grid->addWidget(TrackBar2_, 1, 1);
    auto* close = new QPushButton(QStringLiteral("Sulje"), this);
    close->setObjectName(QStringLiteral("Button1"));
    grid->addWidget(close, 2, 1, Qt::AlignRight);
    connect(TrackBar1_, &QSlider::valueChanged, this, [this] { Changed(); });
    connect(TrackBar2_, &QSlider::valueChanged, this, [this] { Changed(); });
    // Hides only: values_ and OnValuesChanged stay attached, unlike after Detach.
    connect(close, &QPushButton::clicked, this, [this] { hide(); });
}

void Timageproc::AttachValues(Values values) {
    // setValue emits valueChanged at once. Without the flag, moving the first bar would store the
    // new clip together with the depth still showing from the previous owner.
    attaching_ = true;
    values_ = std::move(values);
    // QSlider holds the value within 1..40, so a clip of 0 shows as 1 while the owner keeps 0
    // until a bar is moved.
    if (values_.clip) TrackBar1_->setValue(values_.clip());
    if (values_.depth) TrackBar2_->setValue(values_.depth());
    attaching_ = false;
    update();
}

void Timageproc::ShowBeside(const QWidget& button) {
    const QPoint right_bottom = button.mapToGlobal(QPoint(button.width(), button.height()));
    // A button whose bottom right corner is at (300, 500) on the screen puts the window at (305,
    // 400).
    move(right_bottom.x() + 5, right_bottom.y() - 100);
    show();
    raise();
}

void Timageproc::Detach() {
    OnValuesChanged = nullptr;
    values_ = {};
    hide();
}

void Timageproc::Changed() {
    if (attaching_) return;
    // Stored before the callback, so a repaint started there already reads the new pair.
    if (values_.store) values_.store(TrackBar1_->value(), TrackBar2_->value());
    if (!OnValuesChanged) return;
    try {
        OnValuesChanged();
    } catch (...) {
        // A repaint that fails leaves the values stored; the next change tries again.
    }
}

}  // namespace vdl::ui
