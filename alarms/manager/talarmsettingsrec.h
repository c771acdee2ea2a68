#pragma once
// The alarm settings record (1,300 bytes): which actions an alarm runs and the limits that
// keep alarms rare. The global copy is the registry value "GALMSET"; every camera carries its
// own copy inside its settings record. A record of zeros is the default: no actions, motion
// raises alarms, no rate limit, no filter.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/record.h"

namespace vdl::alarms {

class talarmsettingsrec : public vdl::platform::Record<1300> {
  public:
    static constexpr const char* kRegistryValue = "GALMSET";
    // The subject the editor offers while the template is empty.
    static constexpr const char* kDefaultSubject =
        "Liikettä tunnistettu kamerassa <CAMNAME> ajalla <SHORTTIME> pvm <SHORTDATE>";

    // All zeros.
    static talarmsettingsrec Defaults() { return talarmsettingsrec{}; }
    static talarmsettingsrec FromBytes(std::span<const std::uint8_t, kSize> image);

    std::string SoundFile() const { return Text(0, 123); }
    void SetSoundFile(std::string_view v) { SetText(0, 123, v); }
    std::uint16_t MailPictureCount() const { return U16(124); }
    void SetMailPictureCount(std::uint16_t v) { SetU16(124, v); }
    std::uint16_t MailPauseMs() const { return U16(126); }
    void SetMailPauseMs(std::uint16_t v) { SetU16(126, v); }
    bool OpenHomePage() const { return Flag(128); }
    void SetOpenHomePage(bool v) { SetFlag(128, v); }
    // Stored inverted: 1 means motion raises no alarm.
    bool NoMotionAlarm() const { return U8(129) == 1; }
    void SetNoMotionAlarm(bool v) { SetFlag(129, v); }
    std::string MailRecipients() const { return Text(256, 255); }
    void SetMailRecipients(std::string_view v) { SetText(256, 255, v); }
    std::string MailSubject() const { return Text(512, 255); }
    void SetMailSubject(std::string_view v) { SetText(512, 255, v); }
    // Address without "http://"; may hold "%CAMNUM%" and "%CAMNAME%".
    std::string HttpRequest() const { return Text(768, 255); }
    void SetHttpRequest(std::string_view v) { SetText(768, 255, v); }
    std::string ProgramName() const { return Text(1024, 255); }
    void SetProgramName(std::string_view v) { SetText(1024, 255, v); }
    // n > 0: one alarm per n minutes; n < 0: one per -n seconds; 0: no limit.
    std::int32_t MaxAlarmRate() const { return I32(1280); }
    void SetMaxAlarmRate(std::int32_t v) { SetI32(1280, v); }
    std::int32_t FilterSeconds() const { return I32(1284); }
    void SetFilterSeconds(std::int32_t v) { SetI32(1284, v); }
    bool LogAlarm() const { return U8(1288) == 1; }
    void SetLogAlarm(bool v) { SetFlag(1288, v); }
    bool PlaySound() const { return U8(1289) == 1; }
    void SetPlaySound(bool v) { SetFlag(1289, v); }
    bool AlarmOnConnectionLost() const { return U8(1290) == 1; }
    void SetAlarmOnConnectionLost(bool v) { SetFlag(1290, v); }
    bool SelectCamera() const { return U8(1291) == 1; }
    void SetSelectCamera(bool v) { SetFlag(1291, v); }
    bool SendMail() const { return U8(1292) == 1; }
    void SetSendMail(bool v) { SetFlag(1292, v); }
    bool AttachPicture() const { return U8(1293) == 1; }
    void SetAttachPicture(bool v) { SetFlag(1293, v); }
    bool CallHttp() const { return U8(1294) == 1; }
    void SetCallHttp(bool v) { SetFlag(1294, v); }
    bool FilterSingleEvents() const { return U8(1295) == 1; }
    void SetFilterSingleEvents(bool v) { SetFlag(1295, v); }
    bool RunProgram() const { return U8(1296) == 1; }
    void SetRunProgram(bool v) { SetFlag(1296, v); }
};
static_assert(sizeof(talarmsettingsrec) == 1300);

}  // namespace vdl::alarms
