// A .CDF model file as a damaged or hostile file would hold it: its texts are read, its save
// name worked out and it is copied into a camera. Length bytes larger than their fields must
// never read outside the record, and no type name may lead the save out of the models folder.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>

#include "engine/models/modelcopy.h"
#include "engine/models/modelfile.h"
#include "engine/models/tcameradefinition.h"
#include "engine/camera/twebcamsettings.h"
#include "platform/error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vdl::engine;
    tcameradefinition m;
    // Spread the short input over the record so the fuzzer reaches every field.
    if (size > 0) {
        const std::span<const std::uint8_t> in(data, size);
        for (std::size_t base = 0; base < tcameradefinition::kSize; base += 1024) {
            const std::size_t n = std::min(in.size(), tcameradefinition::kSize - base);
            std::copy_n(in.begin(), n, m.bytes.begin() + static_cast<std::ptrdiff_t>(base));
        }
    }
    std::size_t total = m.TypeName().size() + m.PresetTemplate().size();
    for (int n = 0; n <= 11; ++n) total += m.Ptz(n).size();
    for (int n = 0; n <= 17; ++n) total += m.ExtraFunction(n).Url().size();
    (void)total;

    const std::filesystem::path folder = "/models";
    try {
        const std::filesystem::path p = ModelSavePath(folder, m.TypeName());
        if (p.parent_path() != folder || p.filename() == ".." || p.filename() == ".") std::abort();
    } catch (const vdl::platform::VdlError&) {
        // refused: nothing would be written
    }

    twebcamsettings camera;
    CopyModelIntoCamera(m, camera);
    if (camera.bytes[512] > 127) std::abort();  // the camera's path holds 127 characters
    return 0;
}
