/*
 * Splits a file of fixed-size camera records into usable, skipped and cut-off parts, words the
 * result for the operator, and copies the active definitions file elsewhere. ReadCameraDefinitions
 * loads a bounded number of bytes and hands them to ParseCameraDefinitions, whose result
 * ImportReport can turn into texts. ExportCameraDefinitions goes the other way and first asks
 * IsActiveDefinitionsFile whether source and target are one file.
 */
#include "engine/cameralist/cameradefinitionsfile.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <system_error>

#include <QString>

#include "engine/camera/camerafolders.h"
#include "engine/manager/webcamsdef.h"
#include "platform/error.h"
#include "platform/files.h"

namespace vdl::engine {

namespace fs = std::filesystem;

ImportedDefinitions ParseCameraDefinitions(std::span<const std::uint8_t> bytes) {
    ImportedDefinitions out;
    constexpr auto kRecord = twebcamsettings::kSize;
    const std::size_t whole = bytes.size() / kRecord;
    const std::size_t taken = std::min<std::size_t>(whole, kMaxImportedRecords);
    // Anything past the records that are taken, whole or not, is more than can be added.
    out.too_many = bytes.size() > taken * kRecord && taken == kMaxImportedRecords;
    // Three whole records and 10 spare bytes give taken 3 and cut_off_bytes 10; 1000 records and 1
    // spare byte give too_many and leave cut_off_bytes at 0.
    if (!out.too_many) out.cut_off_bytes = static_cast<std::int64_t>(bytes.size() % kRecord);
    for (std::size_t i = 0; i < taken; ++i) {
        twebcamsettings record;
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(i * kRecord), kRecord,
                    record.bytes.begin());
        const std::string name = record.Name();
        // A nameless record is reported by its place in the file counted from 1, so i = 4 gives
        // "#5".
        if (!IsSafeCameraName(name)) {
            out.skipped.push_back(name.empty() ? "#" + std::to_string(i + 1)
                                               : "\"" + name + "\"");
            continue;
        }
        out.records.push_back(record);
    }
    return out;
}

ImportedDefinitions ReadCameraDefinitions(const fs::path& file) {
    // One byte past the records that can be taken tells that there are more.
    constexpr std::size_t kLimit = kMaxImportedRecords * twebcamsettings::kSize + 1;
    std::ifstream in(file, std::ios::binary);
    if (!in) throw vdl::platform::VdlError("Et voi avata tiedostoa " + file.string());
    std::vector<std::uint8_t> bytes;
    std::array<char, 65536> chunk{};
    while (bytes.size() < kLimit && in) {
        const std::size_t want = std::min(chunk.size(), kLimit - bytes.size());
        in.read(chunk.data(), static_cast<std::streamsize>(want));
        const auto got = static_cast<std::size_t>(in.gcount());
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got));
        // A short read means the end of the file or an error; the bad() check after the loop tells
        // the two apart.
        if (got < want) break;
    }
    if (in.bad()) throw vdl::platform::VdlError("Virhe luettaessa tiedostoa " + file.string());
    return ParseCameraDefinitions(bytes);
}

std::vector<std::string> ImportReport(const ImportedDefinitions& imported) {
    std::vector<std::string> texts;
    if (!imported.skipped.empty()) {
        std::string list;
        for (const std::string& name : imported.skipped) {
            if (!list.empty()) list += ", ";
            list += name;
        }
        texts.push_back(std::string(kImportUnusableNames) + list);
    }
    if (imported.too_many)
        texts.push_back(std::string(kImportTooMany) + std::to_string(kMaxImportedRecords));
    if (imported.cut_off_bytes > 0)
        texts.push_back(std::string(kImportCutOff) + std::to_string(imported.cut_off_bytes) +
                        " tavua");
    return texts;
}

namespace {

// The path with every link of its existing part resolved, in lower case.
QString Comparable(const fs::path& path) {
    std::error_code ec;
    // weakly_canonical accepts a path whose last parts do not exist yet, as with a new export
    // target; if resolving fails, the path is only normalised as text.
    fs::path resolved = fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (ec) resolved = fs::absolute(path, ec).lexically_normal();
    return QString::fromStdString(resolved.string()).toLower();
}

}  // namespace

bool IsActiveDefinitionsFile(const fs::path& base_folder, const fs::path& target) {
    const fs::path active = WebcamsDef::InFolder(base_folder).Path();
    std::error_code ec;
    // equivalent also recognises one file under two names, such as a hard link, but reports an
    // error when a file is missing. Whenever it does not say yes, the paths decide.
    if (fs::equivalent(active, target, ec) && !ec) return true;
    return Comparable(active) == Comparable(target);
}

ExportOutcome ExportCameraDefinitions(const fs::path& base_folder, const fs::path& target) {
    if (IsActiveDefinitionsFile(base_folder, target)) return ExportOutcome::OntoActiveFile;
    // The source is read completely before the target is touched, so a source that cannot be read
    // leaves the target as it was.
    const auto bytes = vdl::platform::ReadWholeFile(WebcamsDef::InFolder(base_folder).Path());
    if (!bytes) return ExportOutcome::WriteFailed;
    try {
        vdl::platform::AtomicReplace(target, *bytes);
    } catch (const std::exception&) {
        return ExportOutcome::WriteFailed;
    }
    return ExportOutcome::Written;
}

}  // namespace vdl::engine
