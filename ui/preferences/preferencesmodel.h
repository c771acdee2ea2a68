#pragma once
// The preferences without widgets: what every control of the preferences dialog shows, filled
// from the settings records, checked whole and stored back. The dialog is a thin form over it.
//
// Filling applies the opening rules to the records themselves (a mail server naming "weather"
// and a sender without "@" are erased, a processor target outside 40..90 becomes 44, a
// no-motion frame count of 0 becomes 3); they stay even when the dialog is cancelled. Storing
// checks every field first: one bad field stores nothing and names the field.
#include <optional>
#include <string>

#include "engine/settings/tconfigrec.h"
#include "engine/settings/tdiskmanrec.h"
#include "engine/settings/textra1rec.h"
#include "engine/settings/tregconfig.h"

namespace vdl::ui {

inline constexpr const char* kRestartForChanges =
    "Käynnistä Vardolin uudelleen jotta nämä muutokset tulevat voimaan";
inline constexpr const char* kSystemNameNeeded =
    "Etäyhteyttä varten määrittele järjestelmän nimi (1-16 merkkiä)";
inline constexpr const char* kNotAnInteger = "'%s' ei ole käypä kokonaisluvun arvo";

// The records the dialog edits, all held by the program-wide context.
struct PreferencesRecords {
    vdl::engine::tconfigrec& config;
    vdl::engine::textra1rec& extra1;
    vdl::engine::tdiskmanrec& diskman;
    vdl::engine::RacSettingsImage& rac;
    vdl::engine::BackupSettingsImage& backup;
};

struct PreferencesValues {
    // "Asetukset"
    bool tray_icon = false;
    std::string smtp_server;
    std::string mail_from;
    std::string smtp_user;
    std::string smtp_password;
    int min_brightness = 6;  // SpinEdit3, 1..255
    bool start_all = false;
    bool force_alarms = false;
    bool force_scheduler = false;
    int avi_rate = 1;  // SpinEdit2, 1..50
    bool version_check = true;
    bool joystick = false;
    bool machine_root = false;  // regkeycb
    int quiet_frames = 3;       // nmf, 0..255
    int mc_rows = 2;            // 1..10
    int mc_cols = 2;
    bool mono_thumbnails = false;
    // "Tietoturva": the two passwords in plain text while the dialog is open.
    bool use_admin_password = false;
    bool use_startup_password = false;
    bool use_operator_password = false;
    bool allow_ptz = false;
    std::string admin_password;
    std::string user_password;
    // "Autom. varmuuskopiointi ja arkistointi"
    bool backup_on = false;
    bool archive_before_delete = false;
    std::string backup_folder;
    bool make_subfolder = false;
    bool write_log = false;
    bool overwrite = false;
    int period = 1;            // 1 daily, 2 weekly, 3 monthly
    int run_seconds = 0;       // time of day
    int weekday = 0;           // 0 Sunday
    std::string day_of_month;  // sEdit2, decimal text 1..31
    // "Etäyhteys"
    bool allow_remote = false;
    int remote_port = 8888;  // racpn, 0..65535
    std::string system_name;
    std::string description;
    std::string remote_password;
    int ios_port = 0;  // 0..65535
    // "Online/Standby -tila"
    bool failover_on = false;
    std::string partner_address;
    std::string ping_port = "8800";  // empty, or 0..65535
    std::string failover_mail;
    // "Suorituskyky"
    int frame_pause = 0;  // SpinEdit1, 0..60000
    bool auto_tune = false;
    int cpu_slider = 46;  // 0..50; the target is 90 - position
    int skip_frames = 0;  // SpinEdit4, 0..255
    bool skip_current = false;

    // Set when one of the boxes that only act at the next start is changed.
    bool restart_needed = false;
};

// A field that failed the check: the control to keep the focus on and the message.
struct PreferencesProblem {
    std::string control;
    std::string message;
};

class PreferencesModel {
  public:
    // Fills the values from the records, applying the opening rules to the records.
    // machine_root: the registry root in use is the machine's.
    static PreferencesValues Load(const PreferencesRecords& records, bool machine_root);

    // The first field that cannot be stored, if any.
    static std::optional<PreferencesProblem> Validate(const PreferencesValues& values);

    // Checks every field and, when all pass, stores them into the records (the passwords
    // scrambled). Returns the problem and changes nothing when one fails.
    static std::optional<PreferencesProblem> Store(const PreferencesValues& values,
                                                   const PreferencesRecords& records);

    // The processor target a slider position stands for, and back.
    static int CpuTargetOfSlider(int position) { return 90 - position; }
    static int SliderOfCpuTarget(int target) { return 90 - target; }
};

}  // namespace vdl::ui
