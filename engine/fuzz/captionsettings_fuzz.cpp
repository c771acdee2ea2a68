// Arbitrary bytes as a "globcap.dat" file: the decoder takes exactly the first record or none,
// every field reads within its bounds, and the record written back is the bytes it came from.
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/preferences/captionsettingsfile.h"
#include "testing/fuzzcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using vdl::engine::tcaptionsettingsrec;
    using vdl::testing::Check;
    const std::span<const std::uint8_t> bytes(data, size);
    const tcaptionsettingsrec rec = vdl::engine::DecodeCaptionSettings(bytes);
    if (size < tcaptionsettingsrec::kSize) {
        Check(rec == tcaptionsettingsrec{});
        return 0;
    }
    for (std::size_t i = 0; i < tcaptionsettingsrec::kSize; ++i) Check(rec.bytes[i] == data[i]);
    // Damaged length bytes never read past their fields.
    Check(rec.Template().size() <= 255 * 3);
    Check(rec.FontName().size() <= 32 * 3);
    tcaptionsettingsrec again = rec;
    again.SetTemplate(rec.Template());
    again.SetFontName(rec.FontName());
    for (std::size_t i = 0; i < tcaptionsettingsrec::kSize; ++i) {
        if (i == 1 || i == 257) continue;  // an over-long length byte is cut to the room
        Check(again.bytes[i] == rec.bytes[i]);
    }
    return 0;
}
