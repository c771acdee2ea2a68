#pragma once
// EXTRA1: proxy and mail log-ons, start-up switches, passwords and small view settings
// (1560 bytes).
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/record.h"

namespace vdl::engine {

class textra1rec : public vdl::platform::Record<1560> {
  public:
    // AVI export at 5 frames per second, a 1 x 1 print grid, everything else zero.
    static textra1rec Defaults();

    std::string ProxyUser() const { return Text(0, 255); }
    void SetProxyUser(std::string_view v) { SetText(0, 255, v); }
    std::string ProxyPassword() const { return Text(256, 255); }  // kept as typed
    void SetProxyPassword(std::string_view v) { SetText(256, 255, v); }
    bool QuickBarOpen() const { return Flag(513); }
    void SetQuickBarOpen(bool v) { SetFlag(513, v); }
    bool SchedulerWasOn() const { return Flag(514); }
    void SetSchedulerWasOn(bool v) { SetFlag(514, v); }
    bool AlarmsWereOn() const { return Flag(515); }
    void SetAlarmsWereOn(bool v) { SetFlag(515, v); }
    bool ForceAlarmsOn() const { return Flag(516); }
    void SetForceAlarmsOn(bool v) { SetFlag(516, v); }
    bool ForceSchedulerOn() const { return Flag(517); }
    void SetForceSchedulerOn(bool v) { SetFlag(517, v); }
    std::uint8_t AviFrameRate() const { return U8(518); }
    void SetAviFrameRate(std::uint8_t v) { SetU8(518, v); }
    bool UseAdminPassword() const { return U8(519) == 1; }
    void SetUseAdminPassword(bool v) { SetFlag(519, v); }
    bool UseStartupPassword() const { return U8(520) == 1; }
    void SetUseStartupPassword(bool v) { SetFlag(520, v); }
    bool UseOperatorPassword() const { return U8(521) == 1; }
    void SetUseOperatorPassword(bool v) { SetFlag(521, v); }
    std::int32_t PrintRows() const { return I32(524); }
    void SetPrintRows(std::int32_t v) { SetI32(524, v); }
    std::int32_t PrintColumns() const { return I32(528); }
    void SetPrintColumns(std::int32_t v) { SetI32(528, v); }
    bool ThumbnailsHidden() const { return Flag(532); }
    void SetThumbnailsHidden(bool v) { SetFlag(532, v); }
    bool MainPanelHidden() const { return Flag(533); }
    void SetMainPanelHidden(bool v) { SetFlag(533, v); }
    std::uint8_t MotionMinBrightness() const { return U8(534); }
    void SetMotionMinBrightness(std::uint8_t v) { SetU8(534, v); }
    bool MultiCameraTab() const { return Flag(535); }
    void SetMultiCameraTab(bool v) { SetFlag(535, v); }
    std::string SmtpServer() const { return Text(536, 127); }
    void SetSmtpServer(std::string_view v) { SetText(536, 127, v); }
    std::string SmtpUser() const { return Text(664, 127); }
    void SetSmtpUser(std::string_view v) { SetText(664, 127, v); }
    std::string MailFrom() const { return Text(792, 127); }
    void SetMailFrom(std::string_view v) { SetText(792, 127, v); }
    std::string SmtpPassword() const { return Text(920, 127); }  // kept as typed
    void SetSmtpPassword(std::string_view v) { SetText(920, 127, v); }
    // The two passwords are kept in the form tregconfig::ScrambleText gives; store that text
    // as it is and compare a typed password only after scrambling it the same way.
    std::string AdminPassword() const { return Text(1048, 255); }
    void SetAdminPassword(std::string_view scrambled) { SetText(1048, 255, scrambled); }
    std::string OperatorPassword() const { return Text(1304, 255); }
    void SetOperatorPassword(std::string_view scrambled) { SetText(1304, 255, scrambled); }

    // Motion detection below brightness 6 is mostly sensor noise; a record that never had a
    // value (0) gets 6 when the program starts.
    static constexpr std::uint8_t kStartMinBrightness = 6;
};
static_assert(sizeof(textra1rec) == 1560);

// The start-up rule for MotionMinBrightness: 0 becomes 6, any other value stays.
void ApplyMotionMinBrightnessRule(textra1rec& rec);

}  // namespace vdl::engine
