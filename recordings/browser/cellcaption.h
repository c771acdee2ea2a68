#pragma once
// The caption under a browser cell: an hour file shows its hour and date ("14:00  03/15"),
// any other entry its name, lower case with a capital first letter, at most its last 18
// characters and without a ".mjpg", ".fmpg" or ".jpg" ending.
#include <string>
#include <string_view>

namespace vdl::rec {

std::string CellCaption(std::string_view display_name);

}  // namespace vdl::rec
