// A record of webcams.def as a damaged or hostile file would hold it: every address of the
// camera is built from it, and its folders and maker family worked out. Length bytes larger
// than their fields, odd modes and any numbers must never read outside the record or throw.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "engine/camera/cameraaddresses.h"
#include "engine/camera/camerafolders.h"
#include "engine/camera/makerfamily.h"
#include "engine/camera/recordingwindow.h"
#include "engine/camera/twebcamsettings.h"
#include "platform/clock.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vdl::engine;
    twebcamsettings s;
    // The input is short compared to the record: spread it over the record's parts that
    // hold texts and numbers, so the fuzzer reaches all of them.
    if (size > 0) {
        const std::span<const std::uint8_t> in(data, size);
        for (std::size_t base = 0; base < twebcamsettings::kSize; base += 1024) {
            const std::size_t n = std::min(in.size(), twebcamsettings::kSize - base);
            std::copy_n(in.begin(), n, s.bytes.begin() + static_cast<std::ptrdiff_t>(base));
        }
    }
    const CameraAddresses a(s, vdl::platform::SystemClock());
    std::size_t total = a.SnapshotUrl().size() + a.MotionUrl().size() + a.WebPageUrl().size() +
                        a.MapPageUrl().size();
    for (int n = 0; n <= 17; ++n) total += a.ExtraFunctionUrl(n).size() + a.PresetCode(n).size();
    (void)total;

    (void)CameraFolder("/base/", s);
    (void)RecordFolder("/base/", s);
    (void)IsSafeCameraName(s.Name());
    const std::vector<std::string> names = {LowerModelName(s.ModelName())};
    const std::uint8_t family = MakerFamily(s, names, [](std::size_t) { return true; });
    if (s.ClickStyle() != 0 && family != s.ClickStyle()) std::abort();

    for (const int mode : {0, 1, 2, 253, 254, 255, static_cast<int>(s.RecordMode())}) {
        const StartPlan p = PlanStart(s, mode, false, kModeMonitor);
        if (p.enabled && NormalRecordMode(p.effective_mode) != p.effective_mode) std::abort();
    }
    return 0;
}
