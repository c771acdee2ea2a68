#pragma once
// The fuzz targets' check: a property that does not hold stops the run at once, in the fuzzer
// and in the corpus replay alike, whatever the build type (unlike assert under NDEBUG).
namespace vdl::testing {

inline void Check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace vdl::testing
