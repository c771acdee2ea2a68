#pragma once
// What the alarm settings editor ("Hälytykset") shows and checks, without widgets: the
// control values filled from an alarm settings record, the "Ok" checks and storing the
// controls back. The window only moves these values in and out of its controls.
#include <cstdint>
#include <optional>
#include <string>

#include "alarms/manager/talarmsettingsrec.h"

namespace vdl::alarms {

inline constexpr const char* kGlobalAlarmCaption = "Muokkaa yleisiä hälytysasetuksia";
inline constexpr const char* kCameraAlarmCaption = "Muokkaa kameran hälytysasetuksia";
inline constexpr const char* kNeedMailAddress = "Anna sähköpostiosoite";
inline constexpr const char* kNeedWavFile = "Anna WAV -tiedosto";
inline constexpr const char* kNeedWebAddress = "Anna web-osoite";
inline constexpr const char* kNeedProgram = "Anna ajettava ohjelma";

// The editor's number ranges.
inline constexpr int kMailCountMin = 1, kMailCountMax = 20;
inline constexpr int kMailDelayMin = 100, kMailDelayMax = 20000;
inline constexpr int kRateMin = 0, kRateMax = 1440;
inline constexpr int kFilterMin = 1, kFilterMax = 60;

// The rate unit (ComboBox1): item 0 minutes, item 1 seconds.
enum class RateUnit { Minutes = 0, Seconds = 1 };

// The controls, named as the window names them.
struct AlarmEditForm {
    bool useglobal = false;
    // "Paikalliset hälytystoiminnot"
    bool logalarm = false, playsound = false, selectcam = false, homepage = false;
    std::string wavname;
    // "Etähälytyksen muistutus"
    bool sendmail = false, attachpic = false, callhttp = false, runprog = false;
    std::string emailaddr, subjedit, httpreq, progname;
    int emailnum = kMailCountMin;
    int emaildelay = kMailDelayMin;
    // "Hälytysten suodatus" and the alarm conditions
    bool filter = false, alarmonmot = true, alarmonlost = false;
    int filtersecs = kFilterMin;
    int maxalmrate = 0;
    RateUnit ComboBox1 = RateUnit::Minutes;
};

// A refused "Ok": the message and the control to focus.
struct AlarmEditRefusal {
    std::string message;
    std::string field;
};

// The rate as the editor shows it: -n is n seconds, n n minutes.
void ShowRate(std::int32_t stored, AlarmEditForm& form);

// Step 1 of the opening: the controls from the record (an empty subject offers the default).
AlarmEditForm FillAlarmForm(const talarmsettingsrec& rec, bool use_global);

// "Ok": with use-global checked only what could not be stored safely is refused (texts that
// do not fit their field or the code page, numbers out of range); otherwise also the four
// missing-field messages, in the station's order.
std::optional<AlarmEditRefusal> CheckAlarmForm(const AlarmEditForm& form);

// Stores the controls into the record; the caller checked them first. Bytes the editor has
// no control for keep their values.
void StoreAlarmForm(const AlarmEditForm& form, talarmsettingsrec& rec);

// "Kopioi yleiset asetukset nykyiseen kameraan": the global record's actions, texts, filter
// and rate; the home page, the two conditions, the mail count, pause and subject stay.
void CopyGlobalIntoForm(const talarmsettingsrec& global, AlarmEditForm& form);

// "Tyhjennä": every action and condition box unchecked; texts and numbers stay.
void ClearAlarmChecks(AlarmEditForm& form);

}  // namespace vdl::alarms
