// The schedule reader over any file bytes: a short file is no record, a long one yields its
// first 592 bytes, and every cell and the title can be read without leaving the record.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "alarms/schedules/tschedulerec.h"
#include "testing/fuzzcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vdl::alarms;
    const auto rec = tschedulerec::FromBytes(std::span(data, size));
    vdl::testing::Check(rec.has_value() == (size >= kScheduleRecSize));
    if (!rec) return 0;
    vdl::testing::Check(std::memcmp(rec->bytes.data(), data, kScheduleRecSize) == 0);
    vdl::testing::Check(rec->Title().size() <= 255 * 3);
    for (int d = 1; d <= kScheduleDays; ++d)
        for (int s = 0; s < kScheduleSlots; ++s)
            vdl::testing::Check(static_cast<std::uint8_t>(rec->Cell(d, s)) ==
                                data[256 + 48 * (d - 1) + s]);
    return 0;
}
