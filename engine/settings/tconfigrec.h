#pragma once
// CONFIG: the program-wide settings record of 608 bytes (window, proxy, pacing, version check).
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/record.h"

namespace vdl::engine {

class tconfigrec : public vdl::platform::Record<608> {
  public:
    // The image an empty registry gives: proxy port 8080 with the proxy switched on but no
    // server (so no proxy is used), auto-tune off, window 640 x 480, the "MS Sans Serif" font.
    static tconfigrec Defaults();

    bool NoVersionCheck() const { return Flag(0); }
    void SetNoVersionCheck(bool v) { SetFlag(0, v); }
    std::int32_t ThumbnailPanelWidth() const { return I32(4); }
    void SetThumbnailPanelWidth(std::int32_t v) { SetI32(4, v); }
    bool ArchiveBeforeDelete() const { return Flag(8); }
    void SetArchiveBeforeDelete(bool v) { SetFlag(8, v); }
    std::string ProxyServer() const { return Text(9, 255); }
    void SetProxyServer(std::string_view v) { SetText(9, 255, v); }
    bool UseProxy() const { return Flag(266); }
    void SetUseProxy(bool v) { SetFlag(266, v); }
    // 'Y' keeps the grid thumbnails in greyscale, 'N' decodes them in colour.
    char MonoThumbnails() const { return static_cast<char>(U8(267)); }
    void SetMonoThumbnails(char v) { SetU8(267, static_cast<std::uint8_t>(v)); }
    std::int32_t ProxyPort() const { return I32(268); }
    void SetProxyPort(std::int32_t v) { SetI32(268, v); }
    std::uint16_t NoAutoTune() const { return U16(312); }
    void SetNoAutoTune(std::uint16_t v) { SetU16(312, v); }
    // Target processor load of the auto-tune in percent. A stored value outside 40..90 (the
    // default 0 among them) is taken as 44, and a value outside the range is stored as 44.
    std::uint8_t CpuTarget() const { return EffectiveCpuTarget(U8(315)); }
    void SetCpuTarget(std::uint8_t v) { SetU8(315, EffectiveCpuTarget(v)); }
    std::uint8_t StoredCpuTarget() const { return U8(315); }
    bool NoCameraHints() const { return I32(316) == 1; }
    void SetNoCameraHints(bool v) { SetI32(316, v ? 1 : 0); }
    std::int32_t GlobalFramePause() const { return I32(328); }
    void SetGlobalFramePause(std::int32_t v) { SetI32(328, v); }
    bool ShowOfps() const { return I32(332) == 1; }
    void SetShowOfps(bool v) { SetI32(332, v ? 1 : 0); }
    std::int32_t WindowWidth() const { return I32(592); }
    void SetWindowWidth(std::int32_t v) { SetI32(592, v); }
    std::int32_t WindowHeight() const { return I32(596); }
    void SetWindowHeight(std::int32_t v) { SetI32(596, v); }

    static constexpr std::uint8_t kFallbackCpuTarget = 44;
    static constexpr std::uint8_t EffectiveCpuTarget(std::uint8_t v) {
        return v >= 40 && v <= 90 ? v : kFallbackCpuTarget;
    }
};
static_assert(sizeof(tconfigrec) == 608);

}  // namespace vdl::engine
