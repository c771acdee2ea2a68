#pragma once
// FFmpeg's own text for one of its error codes ("Invalid data found when processing input").
#include <string>

namespace vdl::platform::av {

std::string AvErrorText(int code);

}  // namespace vdl::platform::av
