#pragma once
// The failover settings in the BACKUP_SETTINGS record: +319 failover on (byte), +320 the
// partner's host name or address, +448 the notice mail's address (empty: no mail), +576 the
// failover port as decimal text (8800 when it does not convert). Texts are a length byte
// and up to 127 Windows-1252 characters.
#include <cstdint>
#include <string>

#include "engine/settings/tregconfig.h"

namespace vdl::alarms {

inline constexpr std::size_t kBackupFailoverOn = 319;
inline constexpr std::size_t kBackupPartnerAddress = 320;
inline constexpr std::size_t kBackupFailoverMail = 448;
inline constexpr std::size_t kBackupFailoverPort = 576;

struct FailoverSettings {
    bool on = false;
    std::string partner;
    std::string notice_address;
    std::string port_text;
    std::uint16_t Port() const;
};

FailoverSettings ReadFailoverSettings(const vdl::engine::BackupSettingsImage& rec);
void WriteFailoverSettings(vdl::engine::BackupSettingsImage& rec, const FailoverSettings& s);

}  // namespace vdl::alarms
