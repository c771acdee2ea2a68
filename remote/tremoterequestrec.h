#pragma once
// The remote request record: every request of the remote-access protocol is one 152-byte
// record. The binary form sends it as it is; the HTTP form's text is parsed into it
// (parseremoterequest.h). Text fields are raw bytes as the client sent them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/record.h"

namespace vdl::remote {

inline constexpr int kFirstRemoteCommand = 700;
inline constexpr int kLastRemoteCommand = 745;

// Command codes (the HTTP form's words are in RemoteCommandWord).
enum RemoteCommand : std::int32_t {
    kCmdGetCurrentPic = 700,
    kCmdGetRecording = 701,
    kCmdStartAll = 702,
    kCmdStopAll = 703,
    kCmdGetCamStatus = 704,
    kCmdGetWebcamsDef = 705,
    kCmdGetAlarmLog = 706,
    kCmdMonitorCam = 707,
    kCmdMotionCam = 708,
    kCmdRecordCam = 709,
    kCmdStopCam = 710,
    kCmdEnableCam = 711,
    kCmdDisableCam = 712,
    kCmdEnableAlarms = 713,
    kCmdDisableAlarms = 714,
    kCmdEnableTimer = 715,
    kCmdDisableTimer = 716,
    kCmdStartPatrol = 717,
    kCmdStopPatrol = 718,
    kCmdPtzLeft = 719,
    kCmdPtzGotoPreset = 729,
    kCmdCheckAlarms = 730,
    kCmdCheckAuth = 731,
    kCmdGetStatic = 732,
    kCmdGetCamStatuses = 733,
    kCmdPing = 734,
    kCmdBinaryOnly735 = 735,
    kCmdListRecordingsText = 736,
    kCmdSetFileName = 737,
    kCmdGetNextFrame = 738,
    kCmdGetPreviousFrame = 739,
    kCmdGetFirstFrame = 740,
    kCmdGetLastFrame = 741,
    kCmdSetPercentage = 742,
    kCmdDoExtraFunction = 743,
    kCmdGetWebcamsData = 744,
    kCmdGetMjpegFileListIos = 745,
};

inline bool IsRemoteCommand(std::int32_t code) {
    return code >= kFirstRemoteCommand && code <= kLastRemoteCommand;
}

// The HTTP word of a code ("kmi_ping"), or "" for the codes only the binary form sends.
std::string_view RemoteCommandWord(std::int32_t code);
// The code of a lower-case word, or 0 when it is none of the 44 words.
std::int32_t RemoteCommandCode(std::string_view word);

class tremoterequestrec : public vdl::platform::Record<152> {
  public:
    static constexpr std::size_t kUserCap = 16;
    static constexpr std::size_t kFileCap = 32;

    std::int32_t command() const { return I32(0); }
    void set_command(std::int32_t v) { SetI32(0, v); }
    std::string authuser() const { return RawText(8, kUserCap); }
    void set_authuser(std::string_view v) { SetRawText(8, kUserCap, v); }
    std::string authpass() const { return RawText(25, kUserCap); }
    void set_authpass(std::string_view v) { SetRawText(25, kUserCap, v); }
    std::string clientregid() const { return RawText(42, kUserCap); }
    void set_clientregid(std::string_view v) { SetRawText(42, kUserCap, v); }
    std::int32_t tag() const { return I32(60); }
    void set_tag(std::int32_t v) { SetI32(60, v); }
    std::int32_t camnum() const { return I32(64); }
    void set_camnum(std::int32_t v) { SetI32(64, v); }
    double starttime() const { return F64(72); }
    void set_starttime(double v) { SetF64(72, v); }
    double endtime() const { return F64(80); }
    void set_endtime(double v) { SetF64(80, v); }
    std::int32_t presetnum() const { return I32(88); }
    void set_presetnum(std::int32_t v) { SetI32(88, v); }
    std::string mjpfile() const { return RawText(92, kFileCap); }
    void set_mjpfile(std::string_view v) { SetRawText(92, kFileCap, v); }
    std::int32_t mjppercentage() const { return I32(128); }
    void set_mjppercentage(std::int32_t v) { SetI32(128, v); }
    std::int32_t maxwidth() const { return I32(132); }
    void set_maxwidth(std::int32_t v) { SetI32(132, v); }
};

}  // namespace vdl::remote
