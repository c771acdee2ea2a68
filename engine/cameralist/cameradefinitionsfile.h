#pragma once
// Saving the camera definitions (webcams.def) to another file and reading such a file back
// for adding its cameras.
//
// The reading takes the whole file into memory first (at most kMaxImportedRecords records),
// so adding the cameras, which appends to the active webcams.def, can never feed the reading
// itself, even when the operator picks the active file. Records whose name cannot be a camera
// folder are left out and named; a last record cut short is reported after the whole ones.
//
// The saving refuses the active file itself (the paths compared with every link resolved and
// without regard to case) and writes through an atomic replace, so a failed write keeps the
// old target.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/camera/twebcamsettings.h"

namespace vdl::engine {

inline constexpr std::int64_t kMaxImportedRecords = 1000;

inline constexpr std::string_view kExportOntoActive =
    "Yrität tallentaa kameramääritykset nykyiseen Vardolin kansioon. Valitse toinen kansio.";
inline constexpr std::string_view kExportFailed =
    "Ongelmia tallennettaessa kameramäärityksiä. Tarkista kohdelevy";
inline constexpr std::string_view kImportUnusableNames =
    "Näitä kameroita ei lisätty, koska niiden nimi ei kelpaa kansion nimeksi: ";
inline constexpr std::string_view kImportCutOff =
    "Tiedoston viimeinen kameramääritys on vajaa eikä sitä lisätty: ";
inline constexpr std::string_view kImportTooMany =
    "Tiedostossa on enemmän kameramäärityksiä kuin voidaan lisätä kerralla; lisättiin ";

struct ImportedDefinitions {
    std::vector<twebcamsettings> records;  // the usable records, in file order
    std::vector<std::string> skipped;      // how each left-out record is named to the operator
    std::int64_t cut_off_bytes = 0;        // bytes of a last record cut short (0: none)
    bool too_many = false;                 // records after the first kMaxImportedRecords
};

// Splits a definitions file's bytes into records (the bytes are taken as they are; only
// kMaxImportedRecords records are looked at).
ImportedDefinitions ParseCameraDefinitions(std::span<const std::uint8_t> bytes);
// Reads the file whole and parses it; throws VdlError when it cannot be read.
ImportedDefinitions ReadCameraDefinitions(const std::filesystem::path& file);
// The texts the operator is shown after the records were added (empty: nothing to tell).
std::vector<std::string> ImportReport(const ImportedDefinitions& imported);

// True when target is the base folder's own webcams.def, links resolved and case ignored.
bool IsActiveDefinitionsFile(const std::filesystem::path& base_folder,
                             const std::filesystem::path& target);

enum class ExportOutcome { Written, OntoActiveFile, WriteFailed };
// Copies base_folder's webcams.def over target through an atomic replace.
ExportOutcome ExportCameraDefinitions(const std::filesystem::path& base_folder,
                                      const std::filesystem::path& target);

}  // namespace vdl::engine
