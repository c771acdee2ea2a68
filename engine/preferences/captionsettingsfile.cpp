/*
 * Loads and saves the caption record, with the length check kept in the decoder so it works on
 * bytes from any source.
 */
#include "engine/preferences/captionsettingsfile.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "platform/files.h"

namespace vdl::engine {

tcaptionsettingsrec DecodeCaptionSettings(std::span<const std::uint8_t> bytes) {
    tcaptionsettingsrec rec;
    if (bytes.size() >= tcaptionsettingsrec::kSize)
        rec.Overlay(bytes.first(tcaptionsettingsrec::kSize));
    return rec;
}

tcaptionsettingsrec LoadCaptionSettings(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    std::vector<std::uint8_t> bytes(tcaptionsettingsrec::kSize);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Shrinking to the bytes really read lets the decoder reject a short file; otherwise 200 bytes
    // padded with zeros would pass as a full record.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return DecodeCaptionSettings(bytes);
}

void SaveCaptionSettings(const std::filesystem::path& file, const tcaptionsettingsrec& rec) {
    vdl::platform::AtomicReplace(file, rec.Bytes());
}

}  // namespace vdl::engine
