#include "testing/sourcedir.h"

#include <cstdlib>

namespace vdl::testing {

const std::string& SourceDir() {
    // ctest sets VDL_SOURCE_DIR; a test program run by hand falls back to where it was built from.
    static const std::string dir = [] {
        const char* env = std::getenv("VDL_SOURCE_DIR");
        return std::string(env != nullptr && *env != '\0' ? env : VDL_SOURCE_DIR_BUILT);
    }();
    return dir;
}

}  // namespace vdl::testing
