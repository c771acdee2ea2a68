/*
 * Converts the failover settings between the fixed offsets of the backup settings record and a
 * plain struct with UTF-8 texts. The port stays text both ways and becomes a number only in
 * Port(), so a text that does not convert is still kept.
 */
#include "alarms/failover/failoversettings.h"

#include <algorithm>

#include "alarms/failover/failoverlink.h"
#include "platform/cp1252.h"

namespace vdl::alarms {
namespace {

// With its length byte a text fills 128 bytes, exactly the step between the offsets 320, 448 and
// 576.
constexpr std::size_t kTextCap = 127;

std::string TextAt(const vdl::engine::BackupSettingsImage& rec, std::size_t off) {
    // A stored length of 200 reads as 127, so the next field is never taken in.
    const std::size_t len = std::min<std::size_t>(rec.bytes[off], kTextCap);
    return vdl::platform::Cp1252ToUtf8(
        std::string_view(reinterpret_cast<const char*>(rec.bytes.data() + off + 1), len));
}

void SetTextAt(vdl::engine::BackupSettingsImage& rec, std::size_t off, const std::string& utf8) {
    const std::string raw = vdl::platform::Utf8ToCp1252(utf8);
    // Cut after the conversion, so the limit counts Windows-1252 bytes; old bytes past the new
    // length stay in the record.
    const std::size_t len = std::min(raw.size(), kTextCap);
    rec.bytes[off] = static_cast<std::uint8_t>(len);
    std::copy_n(raw.begin(), len, rec.bytes.begin() + static_cast<std::ptrdiff_t>(off + 1));
}

}  // namespace

std::uint16_t FailoverSettings::Port() const {
    return FailoverPortFromText(port_text);
}

FailoverSettings ReadFailoverSettings(const vdl::engine::BackupSettingsImage& rec) {
    FailoverSettings s;
    s.on = rec.bytes[kBackupFailoverOn] != 0;
    s.partner = TextAt(rec, kBackupPartnerAddress);
    s.notice_address = TextAt(rec, kBackupFailoverMail);
    s.port_text = TextAt(rec, kBackupFailoverPort);
    return s;
}

void WriteFailoverSettings(vdl::engine::BackupSettingsImage& rec, const FailoverSettings& s) {
    rec.bytes[kBackupFailoverOn] = s.on ? 1 : 0;
    SetTextAt(rec, kBackupPartnerAddress, s.partner);
    SetTextAt(rec, kBackupFailoverMail, s.notice_address);
    SetTextAt(rec, kBackupFailoverPort, s.port_text);
}

}  // namespace vdl::alarms
