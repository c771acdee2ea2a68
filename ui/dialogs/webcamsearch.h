#pragma once
// The camera finder's lists, without widgets: every camera by its description (its name when
// the description is empty), and the cameras whose description or snapshot address holds a
// text, compared in Unicode upper case.
#include <QString>
#include <vector>

namespace vdl::engine {
class twebcammanager;
}

namespace vdl::ui {

struct WebcamEntry {
    QString text;  // what the list shows
    int index;     // the camera's zero-based index
};

struct WebcamFacts {
    QString name;
    QString description;
    QString snapshot_path;
};

std::vector<WebcamFacts> ReadWebcamFacts(const vdl::engine::twebcammanager& manager);
std::vector<WebcamEntry> AllWebcams(const std::vector<WebcamFacts>& cameras);
// Matches in camera order, each shown as its description or, when that is empty, its
// snapshot address.
std::vector<WebcamEntry> FindWebcams(const std::vector<WebcamFacts>& cameras, const QString& text);

}  // namespace vdl::ui
