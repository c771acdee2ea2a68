#pragma once
// Camera model files: one tcameradefinition per file with the extension .CDF (matched without
// regard to case) in the program folder.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/models/tcameradefinition.h"

namespace vdl::engine {

inline constexpr std::string_view kModelFileMask = "*.CDF";
inline constexpr std::string_view kModelFileExtension = ".CDF";
inline constexpr std::string_view kModelNameMissing = "Kirjoita kameran tyypin nimi";
inline constexpr std::string_view kModelNameUnusable =
    "Kameran tyypin nimeä ei voi käyttää tiedoston nimenä";

// The file name a model is saved as: the type name without any " ", "," or ".", plus ".CDF"
// ("Axis 2100, v.2" gives "Axis2100v2.CDF"). Empty when nothing is left of the name.
std::string ModelFileName(std::string_view type_name);

// Where a model with this type name is saved in folder. Throws VdlError with
// kModelNameMissing when nothing is left of the name, and with kModelNameUnusable when the
// name would lead out of the folder or cannot be a file name ("/", "\" or a control
// character), so a model name never writes over a file elsewhere.
std::filesystem::path ModelSavePath(const std::filesystem::path& folder,
                                    std::string_view type_name);

struct ModelFileRead {
    std::optional<tcameradefinition> model;  // set when the file held a whole record
    std::string error;                       // why not, when model is empty
};

// The first 18,220 bytes of the file as one model; a longer file's tail is ignored. A file
// that is missing, unreadable or shorter than one record gives no model and a message.
// Never throws.
ModelFileRead ReadModelFile(const std::filesystem::path& path);

// Creates or replaces the file with the one record, through a temporary file and a rename,
// so the file holds the old or the new model and never part of one. Throws VdlError when the
// write fails (the old file stays).
void WriteModelFile(const std::filesystem::path& path, const tcameradefinition& model);

}  // namespace vdl::engine
