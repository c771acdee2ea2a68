#pragma once
// The camera settings record: 19,736 bytes per camera, stored back to back in webcams.def
// (record n belongs to the camera saved at position n). No header and no version field, so
// the layout below is the file format; bytes no accessor names (padding, unused, reserved)
// are carried through unchanged.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/camera/textrafunctionrec.h"
#include "platform/record.h"

namespace vdl::engine {

class twebcamsettings : public vdl::platform::Record<19736> {
  public:
    static constexpr int kPresetCount = 16;
    static constexpr int kExtraFunctionCount = 16;
    static constexpr int kCategoryCount = 255;
    static constexpr std::size_t kAlarmSettingsOffset = 5936;
    static constexpr std::size_t kAlarmSettingsSize = 1300;
    static constexpr std::size_t kExtraFunctionsOffset = 7271;

    // A new camera's record: all zero except the name, a 5-second refresh, enabled, and
    // recording on motion.
    static twebcamsettings DefaultSettings(std::string_view name);

    std::string Name() const { return Text(0, 127); }
    void SetName(std::string_view v) { SetText(0, 127, v); }
    // Port mode: the texts whose arrival starts and ends an alarm recording.
    std::string PortMotionStartText() const { return Text(128, 127); }
    void SetPortMotionStartText(std::string_view v) { SetText(128, 127, v); }
    // host, host:port, or a file path when SnapshotPath is "file:\\".
    std::string Address() const { return Text(256, 127); }
    void SetAddress(std::string_view v) { SetText(256, 127, v); }
    std::string PortMotionStopText() const { return Text(384, 127); }
    void SetPortMotionStopText(std::string_view v) { SetText(384, 127, v); }
    std::string SnapshotPath() const { return Text(512, 127); }
    void SetSnapshotPath(std::string_view v) { SetText(512, 127, v); }
    std::string StreamPath() const { return Text(768, 127); }
    void SetStreamPath(std::string_view v) { SetText(768, 127, v); }

    // Preset codes 1..16 (Preset1 .. Preset16). Another n reads empty and writes nothing.
    std::string Preset(int n) const;
    void SetPreset(int n, std::string_view v);

    bool VariableSize() const { return Flag(1024); }
    void SetVariableSize(bool v) { SetFlag(1024, v); }
    std::string SmallSizePart() const { return Text(1025, 127); }
    void SetSmallSizePart(std::string_view v) { SetText(1025, 127, v); }
    std::string MediumSizePart() const { return Text(1281, 127); }
    void SetMediumSizePart(std::string_view v) { SetText(1281, 127, v); }
    std::string LargeSizePart() const { return Text(1537, 255); }
    void SetLargeSizePart(std::string_view v) { SetText(1537, 255, v); }
    bool VariableQuality() const { return Flag(1793); }
    void SetVariableQuality(bool v) { SetFlag(1793, v); }
    std::string LowQualityPart() const { return Text(1794, 255); }
    void SetLowQualityPart(std::string_view v) { SetText(1794, 255, v); }
    std::string NormalQualityPart() const { return Text(2050, 255); }
    void SetNormalQualityPart(std::string_view v) { SetText(2050, 255, v); }
    std::string HighQualityPart() const { return Text(2306, 255); }
    void SetHighQualityPart(std::string_view v) { SetText(2306, 255, v); }
    std::string HomePagePath() const { return Text(2562, 255); }
    void SetHomePagePath(std::string_view v) { SetText(2562, 255, v); }
    std::string ConfigPagePath() const { return Text(2818, 255); }
    void SetConfigPagePath(std::string_view v) { SetText(2818, 255, v); }
    std::string Description() const { return Text(3074, 255); }
    void SetDescription(std::string_view v) { SetText(3074, 255, v); }

    // Above 0: seconds between pictures; 0 or less: minus the interval in milliseconds.
    std::int32_t Refresh() const { return I32(3332); }
    void SetRefresh(std::int32_t v) { SetI32(3332, v); }
    bool Enabled() const { return Flag(3336); }
    void SetEnabled(bool v) { SetFlag(3336, v); }
    bool UseLogin() const { return Flag(3337); }
    void SetUseLogin(bool v) { SetFlag(3337, v); }
    std::string LoginUser() const { return Text(3338, 127); }
    void SetLoginUser(std::string_view v) { SetText(3338, 127, v); }
    std::string PatrolScheduleName() const { return Text(3466, 127); }
    void SetPatrolScheduleName(std::string_view v) { SetText(3466, 127, v); }
    // Stored as typed: the camera needs it back to log on.
    std::string LoginPassword() const { return Text(3594, 255); }
    void SetLoginPassword(std::string_view v) { SetText(3594, 255, v); }
    std::string FtpFileName() const { return Text(3851, 255); }
    void SetFtpFileName(std::string_view v) { SetText(3851, 255, v); }
    // Own data folder; empty means the camera folder.
    std::string DataFolder() const { return Text(4107, 255); }
    void SetDataFolder(std::string_view v) { SetText(4107, 255, v); }
    std::string AlarmFtpFileName() const { return Text(4363, 255); }
    void SetAlarmFtpFileName(std::string_view v) { SetText(4363, 255, v); }

    // 1 still pictures, 2 full motion.
    std::uint8_t SourceKind() const { return U8(4625); }
    void SetSourceKind(std::uint8_t v) { SetU8(4625, v); }
    // 0 record every frame, 253 record while there is no motion, 254 on motion, 255 monitor.
    std::uint8_t RecordMode() const { return U8(4626); }
    void SetRecordMode(std::uint8_t v) { SetU8(4626, v); }
    // Category flags: byte k-1 for category k (1..255). Another k reads false, writes nothing.
    bool Category(int k) const;
    void SetCategory(int k, bool v);

    std::string ModelName() const { return Text(4882, 255); }
    void SetModelName(std::string_view v) { SetText(4882, 255, v); }
    std::string Location() const { return Text(5138, 255); }
    void SetLocation(std::string_view v) { SetText(5138, 255, v); }

    // The camera's own motion values: cell size, threshold, sensitivity; 0 = the default.
    std::array<std::int32_t, 3> MotionSettings() const { return {I32(5396), I32(5400), I32(5404)}; }
    void SetMotionSettings(const std::array<std::int32_t, 3>& v) {
        SetI32(5396, v[0]);
        SetI32(5400, v[1]);
        SetI32(5404, v[2]);
    }
    // Picture enhancer: clip 0..100 and blend 0..20, 0 taken as 5 by the enhancer.
    std::uint16_t EnhanceClip() const { return U16(5408); }
    void SetEnhanceClip(std::uint16_t v) { SetU16(5408, v); }
    std::uint16_t EnhanceBlend() const { return U16(5410); }
    void SetEnhanceBlend(std::uint16_t v) { SetU16(5410, v); }
    bool EnhanceOn() const { return Flag(5413); }
    void SetEnhanceOn(bool v) { SetFlag(5413, v); }
    bool DiskLimitOn() const { return Flag(5414); }
    void SetDiskLimitOn(bool v) { SetFlag(5414, v); }
    // Above 0: megabytes; below 0: minus the age in days; 0: no pruning.
    std::int32_t DiskLimit() const { return I32(5416); }
    void SetDiskLimit(std::int32_t v) { SetI32(5416, v); }
    bool FollowSchedule() const { return Flag(5420); }
    void SetFollowSchedule(bool v) { SetFlag(5420, v); }
    std::string ScheduleName() const { return Text(5421, 255); }
    void SetScheduleName(std::string_view v) { SetText(5421, 255, v); }
    std::string ChannelTemplate() const { return Text(5677, 255); }
    void SetChannelTemplate(std::string_view v) { SetText(5677, 255, v); }

    // The camera's own alarm settings, moved as a byte image; its owner reads the fields.
    std::span<const std::uint8_t, kAlarmSettingsSize> AlarmSettings() const {
        return std::span<const std::uint8_t, kAlarmSettingsSize>(
            bytes.data() + kAlarmSettingsOffset, kAlarmSettingsSize);
    }
    void SetAlarmSettings(std::span<const std::uint8_t, kAlarmSettingsSize> v);

    // 1 low, 2 normal, 3 high; 1 small, 2 medium, 3 large.
    std::int32_t Quality() const { return I32(7236); }
    void SetQuality(std::int32_t v) { SetI32(7236, v); }
    std::int32_t Size() const { return I32(7240); }
    void SetSize(std::int32_t v) { SetI32(7240, v); }
    std::int32_t ChannelCount() const { return I32(7244); }
    void SetChannelCount(std::int32_t v) { SetI32(7244, v); }
    // One-based.
    std::int32_t Channel() const { return I32(7248); }
    void SetChannel(std::int32_t v) { SetI32(7248, v); }
    std::int32_t ConnectionType() const { return I32(7252); }
    void SetConnectionType(std::int32_t v) { SetI32(7252, v); }
    // Port of the raw protocols, or the capture-driver index for a local capture device.
    std::int32_t VideoPort() const { return I32(7256); }
    void SetVideoPort(std::int32_t v) { SetI32(7256, v); }
    std::int32_t FramePause() const { return I32(7260); }
    void SetFramePause(std::int32_t v) { SetI32(7260, v); }
    std::int32_t PostAlarmSeconds() const { return I32(7264); }
    void SetPostAlarmSeconds(std::int32_t v) { SetI32(7264, v); }
    bool UseChannelTemplate() const { return Flag(7268); }
    void SetUseChannelTemplate(bool v) { SetFlag(7268, v); }
    bool UseMask() const { return Flag(7269); }
    void SetUseMask(bool v) { SetFlag(7269, v); }
    bool UseGlobalAlarmSettings() const { return Flag(7270); }
    void SetUseGlobalAlarmSettings(bool v) { SetFlag(7270, v); }

    // Extra functions 1..16. Another n reads an empty (disabled) entry and writes nothing.
    textrafunctionrec ExtraFunction(int n) const;
    void SetExtraFunction(int n, const textrafunctionrec& v);

    std::int32_t FtpInterval() const { return I32(19592); }
    void SetFtpInterval(std::int32_t v) { SetI32(19592, v); }
    std::int32_t PatrolInterval() const { return I32(19596); }
    void SetPatrolInterval(std::int32_t v) { SetI32(19596, v); }
    std::int32_t PatrolPresets() const { return I32(19600); }
    void SetPatrolPresets(std::int32_t v) { SetI32(19600, v); }
    std::int32_t PortModePort() const { return I32(19604); }
    void SetPortModePort(std::int32_t v) { SetI32(19604, v); }
    std::int32_t PortMode() const { return I32(19608); }
    void SetPortMode(std::int32_t v) { SetI32(19608, v); }
    std::int32_t FtpPreset() const { return I32(19612); }
    void SetFtpPreset(std::int32_t v) { SetI32(19612, v); }
    std::int32_t PatrolMoveDelay() const { return I32(19616); }
    void SetPatrolMoveDelay(std::int32_t v) { SetI32(19616, v); }
    std::int32_t PatrolPauseOnMotion() const { return I32(19620); }
    void SetPatrolPauseOnMotion(std::int32_t v) { SetI32(19620, v); }
    bool Turn() const { return Flag(19624); }
    void SetTurn(bool v) { SetFlag(19624, v); }
    bool PeriodicFtp() const { return Flag(19625); }
    void SetPeriodicFtp(bool v) { SetFlag(19625, v); }
    bool FixedFtpName() const { return Flag(19626); }
    void SetFixedFtpName(bool v) { SetFlag(19626, v); }
    bool FtpOnAlarm() const { return Flag(19627); }
    void SetFtpOnAlarm(bool v) { SetFlag(19627, v); }
    bool FixedAlarmFtpName() const { return Flag(19628); }
    void SetFixedAlarmFtpName(bool v) { SetFlag(19628, v); }
    bool NoRecordWhilePatrolMoves() const { return Flag(19629); }
    void SetNoRecordWhilePatrolMoves(bool v) { SetFlag(19629, v); }
    bool PatrolBySchedule() const { return Flag(19630); }
    void SetPatrolBySchedule(bool v) { SetFlag(19630, v); }
    bool MonitorWithoutMotion() const { return Flag(19631); }
    void SetMonitorWithoutMotion(bool v) { SetFlag(19631, v); }
    bool RandomPatrol() const { return Flag(19632); }
    void SetRandomPatrol(bool v) { SetFlag(19632, v); }
    bool TripwireAsMotion() const { return Flag(19633); }
    void SetTripwireAsMotion(bool v) { SetFlag(19633, v); }
    bool CountTripwire() const { return Flag(19634); }
    void SetCountTripwire(bool v) { SetFlag(19634, v); }
    std::uint16_t PortModeInterval() const { return U16(19636); }
    void SetPortModeInterval(std::uint16_t v) { SetU16(19636, v); }
    std::uint16_t PreAlarmSeconds() const { return U16(19638); }
    void SetPreAlarmSeconds(std::uint16_t v) { SetU16(19638, v); }
    // Click-to-centre style: 0 = from the model name, 1..5 a maker family, 99 none.
    std::uint8_t ClickStyle() const { return U8(19640); }
    void SetClickStyle(std::uint8_t v) { SetU8(19640, v); }
    // 0 = the connection type's default.
    std::uint16_t ControlPort() const { return U16(19642); }
    void SetControlPort(std::uint16_t v) { SetU16(19642, v); }
    bool UseDigest() const { return Flag(19645); }
    void SetUseDigest(bool v) { SetFlag(19645, v); }

  private:
    static std::size_t PresetOffset(int n);
};
static_assert(sizeof(twebcamsettings) == 19736);
static_assert(twebcamsettings::kExtraFunctionsOffset +
                  twebcamsettings::kExtraFunctionCount * sizeof(textrafunctionrec) ==
              19591);

}  // namespace vdl::engine
