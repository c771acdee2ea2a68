#pragma once
// The settings store: reads every program-wide settings record over its defaults from the
// registry key of the station and writes it back whole. Each call opens the key and closes it
// again, also when it fails, so no registry handle lives between calls. Main thread only.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/settings/tconfigrec.h"
#include "engine/settings/tdiskmanrec.h"
#include "engine/settings/textra1rec.h"
#include "engine/settings/textrarec.h"
#include "platform/record.h"
#include "platform/registry.h"

namespace vdl::engine {

// The key every program-wide setting lives under, in either root.
inline constexpr std::string_view kSettingsKeyPath = "\\Software\\Quillon\\MiravellPro";

// Sizes of the records whose layouts their owners define; the store moves them as byte images.
inline constexpr std::size_t kGalmsetSize = 1300;
inline constexpr std::size_t kFtpSettingsSize = 2306;
inline constexpr std::size_t kRacSettingsSize = 1324;
inline constexpr std::size_t kDispWinsSize = 6336;  // 8 display windows of 792 bytes
inline constexpr std::size_t kBackupSettingsSize = 856;
inline constexpr std::size_t kMotionSettingsSize = 24;

using GalmsetImage = vdl::platform::Record<kGalmsetSize>;
using FtpSettingsImage = vdl::platform::Record<kFtpSettingsSize>;
using RacSettingsImage = vdl::platform::Record<kRacSettingsSize>;
using DispWinsImage = vdl::platform::Record<kDispWinsSize>;
using BackupSettingsImage = vdl::platform::Record<kBackupSettingsSize>;

// Value names under the settings key.
inline constexpr const char* kConfigValue = "CONFIG";
inline constexpr const char* kExtraValue = "EXTRA";
inline constexpr const char* kExtra1Value = "EXTRA1";
inline constexpr const char* kDiskmanValue = "DISKMAN";
inline constexpr const char* kGalmsetValue = "GALMSET";
inline constexpr const char* kFtpSettingsValue = "FTPSETTINGS";
inline constexpr const char* kRacSettingsValue = "RACSETTINGS";
inline constexpr const char* kDispWinsValue = "DISPWINS";
inline constexpr const char* kBackupSettingsValue = "BACKUP_SETTINGS";
inline constexpr const char* kMotionSettingsValue = "MOTIONSETTINGS";

class tregconfig {
  public:
    // root is the one the program chose at start (tmaincontext.RegistryRoot).
    explicit tregconfig(vdl::platform::RegistryRoot root = vdl::platform::RegistryRoot::User);
    ~tregconfig();
    tregconfig(const tregconfig&) = delete;
    tregconfig& operator=(const tregconfig&) = delete;

    vdl::platform::RegistryRoot Root() const { return root_; }
    bool IsOpen() const { return IsOpen_ != 0; }

    // Opens the settings key, creating it when missing; raises "Rekisteriavaimen avaus
    // epäonnistui" when it cannot. Does nothing when already open.
    void OpenKey();
    void Close();

    // Readers fill the caller's record with its defaults (or zeros) and lay the stored value
    // over them. A missing, too long, non-binary or damaged value leaves the defaults. Only a
    // key that cannot be opened raises.
    void ReadConfig(tconfigrec& rec);
    // An empty CameraBaseFolder becomes the program folder with a trailing "/".
    void ReadExtra(textrarec& rec);
    // Applies no start-up rule; the start-up calls ApplyMotionMinBrightnessRule itself.
    void ReadExtra1(textra1rec& rec);
    void ReadDiskman(tdiskmanrec& rec);
    void ReadAlarmSettings(GalmsetImage& rec);
    void ReadFtpSettings(FtpSettingsImage& rec);
    void ReadRacSettings(RacSettingsImage& rec);
    void ReadDisplayWindows(DispWinsImage& rec);
    // The backup settings have their default record in the main window: this lays the stored
    // value over whatever rec holds and tells what happened.
    vdl::platform::RegistryRead ReadBackupSettings(BackupSettingsImage& rec);

    // Writers store the whole record; a failure raises VdlError (the key is closed anyway).
    void WriteConfig(const tconfigrec& rec);
    void WriteExtra(const textrarec& rec);
    void WriteExtra1(const textra1rec& rec);
    void WriteDiskman(const tdiskmanrec& rec);
    void WriteAlarmSettings(const GalmsetImage& rec);
    void WriteFtpSettings(const FtpSettingsImage& rec);
    void WriteRacSettings(const RacSettingsImage& rec);
    void WriteDisplayWindows(const DispWinsImage& rec);
    void WriteBackupSettings(const BackupSettingsImage& rec);

    // For records kept by their owners under the same key (MOTIONSETTINGS and the like): the
    // same read-over and whole-write rules under any value name.
    vdl::platform::RegistryRead ReadValueOver(std::string_view name, std::span<std::uint8_t> rec);
    void WriteValue(std::string_view name, std::span<const std::uint8_t> rec);

    // Reversible scrambling of stored passwords. Texts are UTF-8; the scrambling works on
    // their Windows-1252 bytes (a character Windows-1252 lacks becomes "?" first) and gives
    // the Windows-1252 reading of the scrambled bytes back as UTF-8. Stored through a record's
    // text accessor that text turns back into exactly the scrambled bytes, so a stored
    // password compares equal to a freshly scrambled one and unscrambles to what was typed.
    static std::string ScrambleText(std::string_view text);
    static std::string UnscrambleText(std::string_view text);
    // The same on raw bytes: reversed, then byte i shifted up (modulo 256) by a fixed amount
    // chosen by i modulo 4.
    static std::string ScrambleBytes(std::string_view bytes);
    static std::string UnscrambleBytes(std::string_view bytes);

    // Copies the settings records from one root to the other: BACKUP_SETTINGS, CONFIG,
    // DISKMAN, EXTRA, EXTRA1, FTPSETTINGS, RACSETTINGS and GALMSET, each as stored (up to
    // 65000 bytes). A value that cannot be read or written is skipped and named in the answer
    // (empty when every value the source holds was copied). Raises "Rekisteriavaimen avaus
    // epäonnistui" when the source key is missing or the target cannot be created.
    static std::vector<std::string> CopyRegistrySettings(vdl::platform::RegistryRoot from,
                                     vdl::platform::RegistryRoot to);

  private:
    vdl::platform::RegistryRoot root_;
    std::uint8_t IsOpen_ = 0;
    std::unique_ptr<vdl::platform::RegistryKey> Registry;
};

}  // namespace vdl::engine
