#include "alarms/schedules/schedulefiles.h"

#include <QString>

#include "alarms/schedules/tschedulerec.h"
#include "platform/files.h"

namespace vdl::alarms {

bool SameTitle(const std::string& a, const std::string& b) {
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

std::string ScheduleList::FileFor(const std::string& name) const {
    std::string file;
    for (std::size_t i = 0; i < titles.size() && i < files.size(); ++i)
        if (SameTitle(titles[i], name)) file = files[i];
    return file;
}

ScheduleList ListSchedules(const std::filesystem::path& folder, const char* mask) {
    ScheduleList list;
    for (const std::string& name : vdl::platform::ListFiles(folder, mask)) {
        const auto rec = ReadScheduleFile(folder / name);
        std::string title = rec ? rec->Title() : std::string();
        list.titles.push_back(title.empty() ? name : title);
        list.files.push_back(name);
    }
    return list;
}

}  // namespace vdl::alarms
