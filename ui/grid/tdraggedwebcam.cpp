/*
 * Packs a camera number into drag data as decimal text under kMimeType, and reads it back,
 * refusing what does not parse.
 */
#include "ui/grid/tdraggedwebcam.h"

#include <QMimeData>

namespace vdl::ui {

QMimeData* tdraggedwebcam::ToMime() const {
    auto* data = new QMimeData;
    data->setData(kMimeType, QByteArray::number(camera));
    return data;
}

std::optional<tdraggedwebcam> tdraggedwebcam::FromMime(const QMimeData* data) {
    if (!data || !data->hasFormat(kMimeType)) return std::nullopt;
    bool ok = false;
    const int n = data->data(kMimeType).toInt(&ok);
    // 0 passes, as it stands for the marked cameras.
    if (!ok || n < 0) return std::nullopt;
    return tdraggedwebcam{n};
}

}  // namespace vdl::ui
