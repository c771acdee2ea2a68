// A camera definitions file picked for loading, as a damaged or hostile file would hold it:
// the records taken must have names that are plain folder names, no more than the limit, and
// every byte must be accounted for as a record, a skipped record or the cut-off tail.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "engine/camera/camerafolders.h"
#include "engine/cameralist/cameradefinitionsfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vdl::engine;
    const ImportedDefinitions d = ParseCameraDefinitions(std::span<const std::uint8_t>(data, size));
    const std::size_t whole = d.records.size() + d.skipped.size();
    if (whole > static_cast<std::size_t>(kMaxImportedRecords)) std::abort();
    for (const twebcamsettings& r : d.records)
        if (!IsSafeCameraName(r.Name())) std::abort();
    if (!d.too_many &&
        whole * twebcamsettings::kSize + static_cast<std::size_t>(d.cut_off_bytes) != size)
        std::abort();
    (void)ImportReport(d);
    return 0;
}
