/*
 * Turns a recording's path into display texts: the size is asked of the opened file, while the
 * hour shown comes from the file name alone.
 */
#include "recordings/search/recordingproperties.h"

#include "platform/datetime.h"
#include "platform/finnish.h"
#include "recordings/format/stamps.h"
#include "recordings/search/tmjpgsizereader.h"

namespace vdl::rec {

namespace {

std::string MomentText(double datetime) {
    const auto t = vdl::platform::DecodeDateTime(datetime);
    return vdl::platform::FormatLongTime(t) + " on " + vdl::platform::FormatShortDate(t);
}

}  // namespace

RecordingProperties ReadRecordingProperties(const std::filesystem::path& path) {
    RecordingProperties shown;
    shown.name = path.string();
    const tmjpgsizereader reader(path);
    // Whole division drops the rest: 2047 bytes show as 1KB.
    shown.size = std::to_string(reader.GetSize() / 1024) + "KB";
    const double start = HourFileStartTime(path.filename().string());
    shown.start = MomentText(start);
    // Date-times count days, so 1.0 / 24 is one hour.
    shown.end = MomentText(start + 1.0 / 24);
    return shown;
}

}  // namespace vdl::rec
