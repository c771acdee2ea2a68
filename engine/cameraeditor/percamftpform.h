#pragma once
// The camera's own FTP uploads ("FTP -asetukset") without widgets: the controls filled from
// the camera settings record, the "Ok" checks and storing the controls back.
#include <array>
#include <optional>
#include <string>

#include "engine/camera/twebcamsettings.h"
#include "engine/cameraeditor/cameraeditorform.h"

namespace vdl::engine {

inline constexpr const char* kNeedFtpFileName = "Anna tiedostonimi";
inline constexpr const char* kMinimumFtpInterval = "Minimi aikaväli on 1 sekunti";
inline constexpr int kFtpIntervalMin = 1, kFtpIntervalMax = 3600;
// What a stored interval of 0 is shown as, in seconds.
inline constexpr int kDefaultFtpInterval = 30;

enum class FtpUnit { kSeconds = 0, kMinutes = 1, kHours = 2 };
inline const std::array<const char*, 3> kFtpUnitItems = {"Sekuntia", "Minuuttia", "Tuntia"};

struct PerCamFtpForm {
    bool sendftp = false;
    int interval = kDefaultFtpInterval;
    FtpUnit ComboBox1 = FtpUnit::kSeconds;
    bool RadioButton1 = false;  // "Valittu tiedosto"; else RadioButton2
    std::string remfilename;
    bool sendalarm = false;
    bool RadioButton3 = false;  // "Valittu tiedosto"; else RadioButton4
    std::string alarmfilename;
    bool CheckBox1 = false;  // "Siirry Esiasetukseen"
    int SpinEdit1 = 0;
};

PerCamFtpForm FillPerCamFtpForm(const twebcamsettings& s);
// OKBtnClick: the first failed check (the dialog stays open), or nothing.
std::optional<EditorRefusal> CheckPerCamFtpForm(const PerCamFtpForm& form);
void StorePerCamFtpForm(const PerCamFtpForm& form, twebcamsettings& s);

}  // namespace vdl::engine
