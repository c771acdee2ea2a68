/*
 * Copies the cameras' texts out of the manager and makes list entries from them, either all or
 * those that match a search. An entry's index is the position in the copied facts, which is the
 * camera number less one.
 */
#include "ui/dialogs/webcamsearch.h"

#include "engine/manager/twebcammanager.h"

namespace vdl::ui {

std::vector<WebcamFacts> ReadWebcamFacts(const vdl::engine::twebcammanager& manager) {
    std::vector<WebcamFacts> out;
    // Camera numbers run from 1 to Count() inclusive.
    for (int n = 1; n <= manager.Count(); ++n) {
        const auto* cam = manager.CameraByIndex(n);
        if (!cam) {
            // An emptied slot keeps the numbering of the cameras after it.
            out.emplace_back();
            continue;
        }
        const auto s = cam->Settings();
        out.push_back({QString::fromStdString(s->Name()), QString::fromStdString(s->Description()),
                       QString::fromStdString(s->SnapshotPath())});
    }
    return out;
}

std::vector<WebcamEntry> AllWebcams(const std::vector<WebcamFacts>& cameras) {
    std::vector<WebcamEntry> out;
    for (std::size_t i = 0; i < cameras.size(); ++i)
        out.push_back({cameras[i].description.isEmpty() ? cameras[i].name : cameras[i].description,
                       static_cast<int>(i)});
    return out;
}

std::vector<WebcamEntry> FindWebcams(const std::vector<WebcamFacts>& cameras, const QString& text) {
    // Both sides are upper-cased, so "piha" finds "Etupiha".
    const QString wanted = text.toUpper();
    std::vector<WebcamEntry> out;
    // Every text contains the empty string; without this an empty search would list all cameras.
    if (wanted.isEmpty()) return out;
    for (std::size_t i = 0; i < cameras.size(); ++i) {
        const auto& c = cameras[i];
        // A camera found by its snapshot path is still listed under its description if it has one.
        if (c.description.toUpper().contains(wanted) || c.snapshot_path.toUpper().contains(wanted))
            out.push_back({c.description.isEmpty() ? c.snapshot_path : c.description,
                           static_cast<int>(i)});
    }
    return out;
}

}  // namespace vdl::ui
