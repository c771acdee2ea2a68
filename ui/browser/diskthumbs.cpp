#include "ui/browser/diskthumbs.h"

#include <QGuiApplication>
#include <QPalette>

namespace vdl::ui {

DiskThumbs::DiskThumbs() {
    // The button face behind the icons; a program without a window system gets a plain grey.
    const QColor face = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                            ? QGuiApplication::palette().color(QPalette::Button)
                            : QColor(240, 240, 240);
    manager_ = std::make_unique<vdl::rec::tdiskthumbmanager>(vdl::rec::MakeBrowserIcons(face), [this] {
        // From the worker: collect on the main thread.
        QMetaObject::invokeMethod(
            this, [this] { manager_->CollectThumbnails(); }, Qt::QueuedConnection);
    });
}

// The manager (and its worker) goes first, so no call is queued to a half-destroyed object.
DiskThumbs::~DiskThumbs() {
    manager_.reset();
}

}  // namespace vdl::ui
