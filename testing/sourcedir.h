#pragma once
#include <string>

namespace vdl::testing {

// The source folder of this checkout (scripts, peers and fixtures live there). Only
// sourcedir.cpp knows it at build time, so every other test object compiles the same in any
// checkout and the compile cache serves a fresh clone.
const std::string& SourceDir();

}  // namespace vdl::testing
