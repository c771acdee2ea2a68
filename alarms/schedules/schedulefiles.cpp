/*
 * Lists schedule files and finds them by title. ListSchedules fills four parallel vectors, where
 * one index means the same file in each, and the lookups rely on that alignment.
 */
#include "alarms/schedules/schedulefiles.h"

#include <QString>

#include "alarms/schedules/tschedulerec.h"
#include "platform/files.h"

namespace vdl::alarms {

bool SameTitle(const std::string& a, const std::string& b) {
    return QString::fromStdString(a).toCaseFolded() == QString::fromStdString(b).toCaseFolded();
}

int ScheduleList::IndexFor(const std::string& name) const {
    const QString key = QString::fromStdString(name).toCaseFolded();
    int found = -1;
    // Stops at the shorter vector, so a found index is valid in both titles and files. A title
    // with no folded entry is folded here instead.
    for (std::size_t i = 0; i < titles.size() && i < files.size(); ++i) {
        const bool same = i < folded.size()
                              ? folded[i] == key
                              : QString::fromStdString(titles[i]).toCaseFolded() == key;
        // The loop runs on after a match, so a later equal title replaces an earlier one.
        if (same) found = static_cast<int>(i);
    }
    return found;
}

std::string ScheduleList::FileFor(const std::string& name) const {
    const int i = IndexFor(name);
    return i < 0 ? std::string() : files[static_cast<std::size_t>(i)];
}

ScheduleList ListSchedules(const std::filesystem::path& folder, const char* mask) {
    ScheduleList list;
    for (const std::string& name : vdl::platform::ListFiles(folder, mask)) {
        auto rec = ReadScheduleFile(folder / name);
        std::string title = rec ? rec->Title() : std::string();
        list.titles.push_back(title.empty() ? name : title);
        list.folded.push_back(QString::fromStdString(list.titles.back()).toCaseFolded());
        list.files.push_back(name);
        list.records.push_back(std::move(rec));
    }
    return list;
}

}  // namespace vdl::alarms
