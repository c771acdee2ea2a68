#include "engine/settings/tregconfig.h"

#include <algorithm>
#include <array>

#include "platform/cp1252.h"
#include "platform/error.h"
#include "platform/home.h"

namespace vdl::engine {

using vdl::platform::RegistryKey;
using vdl::platform::RegistryRead;
using vdl::platform::RegistryRoot;

namespace {

// Closes the store's key when a call ends, whether it returns or raises.
class KeyScope {
  public:
    explicit KeyScope(tregconfig& store) : store_(store) { store_.OpenKey(); }
    ~KeyScope() { store_.Close(); }
    KeyScope(const KeyScope&) = delete;
    KeyScope& operator=(const KeyScope&) = delete;

  private:
    tregconfig& store_;
};

// Shift of byte i of a scrambled text, by i modulo 4.
constexpr std::array<std::uint8_t, 4> kShift = {7, 3, 11, 5};

// The values a copy between roots takes along, in the order they are copied. The display
// windows, the motion settings and the quick bar's sub-key describe this desktop and stay.
constexpr std::array<const char*, 8> kCopiedValues = {
    kBackupSettingsValue, kConfigValue,      kDiskmanValue,     kExtraValue,
    kExtra1Value,         kFtpSettingsValue, kRacSettingsValue, kGalmsetValue};
constexpr std::size_t kCopyLimit = 65000;

}  // namespace

tregconfig::tregconfig(RegistryRoot root) : root_(root) {}

tregconfig::~tregconfig() = default;

void tregconfig::OpenKey() {
    if (IsOpen_) return;
    // RegistryKey raises the station's message itself when the key cannot be opened.
    Registry = std::make_unique<RegistryKey>(root_, kSettingsKeyPath, true);
    IsOpen_ = 1;
}

void tregconfig::Close() {
    Registry.reset();
    IsOpen_ = 0;
}

RegistryRead tregconfig::ReadValueOver(std::string_view name, std::span<std::uint8_t> rec) {
    KeyScope key(*this);
    return Registry->ReadBinaryInto(name, rec);
}

void tregconfig::WriteValue(std::string_view name, std::span<const std::uint8_t> rec) {
    KeyScope key(*this);
    Registry->WriteBinary(name, rec);
}

void tregconfig::ReadConfig(tconfigrec& rec) {
    rec = tconfigrec::Defaults();
    ReadValueOver(kConfigValue, rec.Bytes());
}

void tregconfig::ReadExtra(textrarec& rec) {
    rec.Clear();
    ReadValueOver(kExtraValue, rec.Bytes());
    if (rec.CameraBaseFolder().empty()) {
        std::string folder = vdl::platform::ProgramFolder().string();
        if (folder.empty() || folder.back() != '/') folder.push_back('/');
        rec.SetCameraBaseFolder(folder);  // cut to the field's 255 characters
    }
}

void tregconfig::ReadExtra1(textra1rec& rec) {
    rec = textra1rec::Defaults();
    ReadValueOver(kExtra1Value, rec.Bytes());
}

void tregconfig::ReadDiskman(tdiskmanrec& rec) {
    rec = tdiskmanrec::Defaults();
    ReadValueOver(kDiskmanValue, rec.Bytes());
}

void tregconfig::ReadAlarmSettings(GalmsetImage& rec) {
    rec.Clear();
    ReadValueOver(kGalmsetValue, rec.Bytes());
}

void tregconfig::ReadFtpSettings(FtpSettingsImage& rec) {
    rec.Clear();
    ReadValueOver(kFtpSettingsValue, rec.Bytes());
}

void tregconfig::ReadRacSettings(RacSettingsImage& rec) {
    rec.Clear();
    ReadValueOver(kRacSettingsValue, rec.Bytes());
}

void tregconfig::ReadDisplayWindows(DispWinsImage& rec) {
    rec.Clear();
    ReadValueOver(kDispWinsValue, rec.Bytes());
}

RegistryRead tregconfig::ReadBackupSettings(BackupSettingsImage& rec) {
    return ReadValueOver(kBackupSettingsValue, rec.Bytes());
}

void tregconfig::WriteConfig(const tconfigrec& rec) {
    WriteValue(kConfigValue, rec.Bytes());
}
void tregconfig::WriteExtra(const textrarec& rec) {
    WriteValue(kExtraValue, rec.Bytes());
}
void tregconfig::WriteExtra1(const textra1rec& rec) {
    WriteValue(kExtra1Value, rec.Bytes());
}
void tregconfig::WriteDiskman(const tdiskmanrec& rec) {
    WriteValue(kDiskmanValue, rec.Bytes());
}
void tregconfig::WriteAlarmSettings(const GalmsetImage& rec) {
    WriteValue(kGalmsetValue, rec.Bytes());
}
void tregconfig::WriteFtpSettings(const FtpSettingsImage& rec) {
    WriteValue(kFtpSettingsValue, rec.Bytes());
}
void tregconfig::WriteRacSettings(const RacSettingsImage& rec) {
    WriteValue(kRacSettingsValue, rec.Bytes());
}
void tregconfig::WriteDisplayWindows(const DispWinsImage& rec) {
    WriteValue(kDispWinsValue, rec.Bytes());
}
void tregconfig::WriteBackupSettings(const BackupSettingsImage& rec) {
    WriteValue(kBackupSettingsValue, rec.Bytes());
}

std::string tregconfig::ScrambleBytes(std::string_view bytes) {
    std::string out(bytes.rbegin(), bytes.rend());
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = static_cast<char>(static_cast<std::uint8_t>(out[i]) + kShift[i % kShift.size()]);
    }
    return out;
}

std::string tregconfig::UnscrambleBytes(std::string_view bytes) {
    std::string out(bytes);
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = static_cast<char>(static_cast<std::uint8_t>(out[i]) - kShift[i % kShift.size()]);
    }
    std::reverse(out.begin(), out.end());
    return out;
}

std::string tregconfig::ScrambleText(std::string_view text) {
    using vdl::platform::Cp1252ToUtf8;
    using vdl::platform::Utf8ToCp1252;
    return Cp1252ToUtf8(ScrambleBytes(Utf8ToCp1252(text)));
}

std::string tregconfig::UnscrambleText(std::string_view text) {
    using vdl::platform::Cp1252ToUtf8;
    using vdl::platform::Utf8ToCp1252;
    return Cp1252ToUtf8(UnscrambleBytes(Utf8ToCp1252(text)));
}

std::vector<std::string> tregconfig::CopyRegistrySettings(RegistryRoot from, RegistryRoot to) {
    const RegistryKey source(from, kSettingsKeyPath, false);
    RegistryKey target(to, kSettingsKeyPath, true);
    const std::vector<std::string> present = source.ValueNames();
    std::vector<std::string> failed;
    for (const char* name : kCopiedValues) {
        // A value the source never had is nothing to copy; one it has but that cannot be read
        // (too long, not binary, damaged) or written is a failure the caller names.
        if (std::find(present.begin(), present.end(), name) == present.end()) continue;
        auto value = source.ReadBinary(name, kCopyLimit);
        if (!value) {
            failed.emplace_back(name);
            continue;
        }
        try {
            target.WriteBinary(name, *value);
        } catch (const vdl::platform::VdlError&) {
            // One value that cannot be written does not stop the others.
            failed.emplace_back(name);
        }
    }
    return failed;
}

}  // namespace vdl::engine
