// Any bytes as a recording: the motion-JPEG reader must read, jump, scan and step back over
// them without a fault, and hand out only pictures that lie inside the file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "recordings/format/mjpgfilereader.h"
#include "testing/fuzzcheck.h"

namespace {

using vdl::testing::Check;

// A plain buffer, so the file can still be removed at exit after static objects are gone.
char g_path[64] = "/tmp/vdl-mjpgreader-fuzz-XXXXXX";

const char* TempPath() {
    static const bool made = [] {
        const int fd = mkstemp(g_path);
        if (fd >= 0) close(fd);
        std::atexit([] { std::remove(g_path); });
        return fd >= 0;
    }();
    return made ? g_path : nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        if (!TempPath()) return 0;
        std::FILE* f = std::fopen(TempPath(), "wb");
        if (!f) return 0;
        if (size > 0) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    vdl::rec::MjpgFileReader r(TempPath());
    const auto file_size = static_cast<std::int64_t>(size);
    double t = 0;
    int frames = 0;
    while (auto p = r.ReadFrame(t)) {
        Check(static_cast<std::int64_t>(p->size()) <= file_size);
        Check(r.GetPosition() <= file_size);
        ++frames;
    }
    Check(r.GetPercent() >= 0 && r.GetPercent() <= 100);

    // Jumps chosen by the data itself, each followed by a read and a step back.
    for (std::size_t i = 0; i < size && i < 8; ++i) {
        r.SetPercent(static_cast<std::int32_t>(data[i]) - 20);
        Check(r.GetPosition() >= 0 && r.GetPosition() <= file_size);
        r.ReadFrame(t);
        r.StepBack();
        r.ReadFrame(t);
        Check(r.GetPercent() >= 0 && r.GetPercent() <= 100);
    }

    r.Rewind();
    int stamps = 0;
    while (r.ReadTimestamp(t)) ++stamps;

    r.SeekEnd();
    Check(!r.ReadFrame(t));
    for (int i = 0; i < 4 && i <= frames; ++i) {
        r.StepBack();
        Check(r.GetPosition() >= 0 && r.GetPosition() <= file_size);
        r.ReadFrame(t);
        r.StepBack();
    }
    r.SkipFrame();
    return 0;
}
