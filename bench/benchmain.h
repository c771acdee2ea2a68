#pragma once
// The common end of a benchmark program that runs under a Qt application: the program makes
// its application object, then hands over to RunBenchmarks.
#include <benchmark/benchmark.h>

#include "platform/thread/mainthread.h"

namespace vdl::bench {

// Sets up the main thread's hand-off queue and runs the benchmarks the command line names;
// 1 for an argument the benchmark library does not know.
inline int RunBenchmarks(int argc, char** argv) {
    vdl::platform::MainThread::Init();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace vdl::bench
