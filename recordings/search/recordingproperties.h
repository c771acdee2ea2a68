#pragma once
// What the recording's properties window shows: its name, its size in whole kilobytes and the
// hour it covers. A name that does not begin with an hour stamp shows the zero date-time
// (30.12.1899 00:00:00) and one hour later.
#include <filesystem>
#include <string>

namespace vdl::rec {

struct RecordingProperties {
    std::string name;
    std::string size;   // "<bytes div 1024>KB"
    std::string start;  // "<time> on <date>"
    std::string end;
};

// Throws VdlError "Et voi avata tiedostoa <name>" when the file cannot be opened.
RecordingProperties ReadRecordingProperties(const std::filesystem::path& path);

}  // namespace vdl::rec
