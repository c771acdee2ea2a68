// Stored docking state comes from a file anyone may edit: any bytes give no state or a record
// whose every field is within its range and that decodes to itself again.
#include <cstddef>
#include <cstdint>
#include <span>

#include "testing/fuzzcheck.h"
#include "ui/appbar/cambardata.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vdl::ui;
    using vdl::testing::Check;
    const CAMBARDATA defaults = CAMBARDATA::Defaults(1024, 768);
    const BarRect screens[] = {{0, 0, 1024, 768}, {1024, 0, 2048, 768}};
    const auto r = DecodeCambarData(std::span(data, size), defaults, screens);
    if (!r) return 0;
    Check(size == CAMBARDATA::kSize);
    Check(r->Edge() <= abeFloat && r->TaskEntry() <= abtFloatDependent && r->Flags() <= 31);
    Check(r->SlideTime() >= 1 && r->SlideTime() <= 2000);
    Check(r->HorzSizeInc() >= 0 && r->VertSizeInc() >= 0 && r->VertDockSize() >= 0 &&
          r->HorzDockSize() >= 0 && r->MinWidth() >= 0 && r->MaxHeight() >= 0 &&
          r->MaxVertDockSize() >= 0 && r->MaxHorzDockSize() >= 0);
    const BarRect f = r->FloatRect();
    Check(f.Width() >= 0 && f.Height() >= 0);
    Check(screens[0].Contains(f.left, f.top) || screens[1].Contains(f.left, f.top) ||
          screens[0].Intersects(f) || screens[1].Intersects(f));
    const auto again = DecodeCambarData(r->Bytes(), defaults, screens);
    Check(again && *again == *r);
    return 0;
}
