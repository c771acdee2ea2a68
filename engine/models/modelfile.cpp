/*
 * Turns type names into file names and moves whole model records between memory and disk. Reading
 * reports failure in its result, so a caller looping over a folder can go on to the next file,
 * while the save path and the write throw.
 */
#include "engine/models/modelfile.h"

#include <fstream>
#include <system_error>

#include "platform/error.h"
#include "platform/files.h"

namespace vdl::engine {

namespace fs = std::filesystem;

std::string ModelFileName(std::string_view type_name) {
    std::string name;
    for (const char c : type_name)
        if (c != ' ' && c != ',' && c != '.') name += c;
    if (name.empty()) return {};
    return name + std::string(kModelFileExtension);
}

fs::path ModelSavePath(const fs::path& folder, std::string_view type_name) {
    const std::string name = ModelFileName(type_name);
    if (name.empty()) throw platform::VdlError(std::string(kModelNameMissing));
    // Full stops are already stripped here, so "../x" arrives as "/x.CDF" and fails on the slash.
    for (const char c : name) {
        // Where char is signed, the bytes of a letter such as "ä" are negative and would pass for
        // control characters without this cast.
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F)
            throw platform::VdlError(std::string(kModelNameUnusable));
    }
    return folder / name;
}

ModelFileRead ReadModelFile(const fs::path& path) {
    ModelFileRead result;
    try {
        // With an error code the check returns false for a missing file instead of throwing.
        std::error_code ec;
        // Only a regular file: opening a FIFO or a device named like a model would block.
        if (!fs::is_regular_file(path, ec)) {
            result.error = "Kameran määritystiedostoa ei voi lukea: " + path.string();
            return result;
        }
        std::ifstream in(path, std::ios::binary);
        tcameradefinition model;
        if (in) {
            in.read(reinterpret_cast<char*>(model.bytes.data()),
                    static_cast<std::streamsize>(model.bytes.size()));
        }
        // Reaching the end early sets the fail bit, not the bad bit, so a 100-byte file passes
        // this test and is reported as too short by the count below.
        if (!in.is_open() || in.bad()) {
            result.error = "Kameran määritystiedostoa ei voi lukea: " + path.string();
        } else if (static_cast<std::size_t>(in.gcount()) != tcameradefinition::kSize) {
            result.error = "Kameran määritystiedosto on vajaa: " + path.string();
        } else {
            result.model = model;
        }
    } catch (const std::exception& e) {
        result.model.reset();
        result.error = e.what();
    }
    return result;
}

void WriteModelFile(const fs::path& path, const tcameradefinition& model) {
    platform::AtomicReplace(path, model.Bytes());
}

}  // namespace vdl::engine
