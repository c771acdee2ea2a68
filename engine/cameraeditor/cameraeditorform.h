#pragma once
// The camera editor's controls without widgets, named as the window names them, and the
// editor's texts. The window moves these values in and out of its controls; the model
// (CameraEditorModel) fills, checks and stores them.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vdl::engine {

inline constexpr const char* kNewCameraCaption = "Luo uusi kamera";
inline constexpr const char* kEditCameraCaption = "Muokkaa kameraa";
inline constexpr const char* kUserDefinedModel = "Käyttäjän määrittelemä";
inline constexpr const char* kExampleHost = "kamera.example.com";
inline constexpr const char* kNeedLogin = "Tämä kameratyyppi tarvitsee käyttäjänimen ja salasanan";
inline constexpr const char* kModelFileError = "error with ";

// The editor's spin ranges.
inline constexpr int kPostAlarmMax = 9000, kPreAlarmMax = 9000;
inline constexpr int kDiskMbMin = 50, kDiskMbMax = 1000000000;
inline constexpr int kDiskDaysMin = 1, kDiskDaysMax = 700;
inline constexpr int kFramePauseMax = 60000;
inline constexpr int kPatrolIntervalMin = 1, kPatrolIntervalMax = 36000;
inline constexpr int kPatrolPresetsMin = 2, kPatrolPresetsMax = 3600;
inline constexpr int kPatrolMoveDelayMax = 60;
inline constexpr int kMaxChannels = 64;

// "Kuvan koko" and "Kuvan laatu" entries; entry 1 is each list's default.
inline const std::array<const char*, 3> kSizeItems = {"Pieni", "Keskikokoinen", "Suuri"};
inline const std::array<const char*, 3> kQualityItems = {"Alhainen", "Normal", "Korkea"};
// The patrol interval's unit (ComboBox4).
enum class PatrolUnit { kSeconds = 0, kMinutes = 1 };
inline const std::array<const char*, 2> kPatrolUnitItems = {"s", "Min"};
// Recording modes of RadioButton1 / 2 / 4 / 9, in that order.
inline constexpr std::array<std::uint8_t, 4> kRecordModes = {0, 255, 254, 253};
enum class DiskLimitChoice { kNone, kMegabytes, kDays };

struct CameraEditorForm {
    // "Kameran yksityiskohdat"
    std::string Edit2;   // name
    std::string Edit4;   // description
    std::string Edit10;  // location
    std::string Edit11;  // address
    int ComboBox1 = 0;   // model entry
    int ComboBox3 = -1;  // channel entry
    std::string Iport;
    std::string ctport;
    bool RadioButton6 = false;  // "Täysi liike"; else "Pikakuva" (RadioButton5)
    std::string Edit1;          // refresh
    int sbox = -1;
    int qbox = -1;
    bool flipbox = false;
    bool CheckBox2 = false;  // use login
    std::string Edit7;       // user
    std::string Edit5;       // password
    // "Talletus ja kopiointi"
    int record_mode = -1;  // index into kRecordModes; -1 none selected
    std::string Edit3;     // data folder
    bool maskcheck = false;
    int SpinEdit4 = 0;  // after motion
    int SpinEdit7 = 0;  // before motion
    bool cb_GenMotionOnTripwire1 = false;
    bool cb_CountTripwireEvents1 = false;
    DiskLimitChoice disk_limit = DiskLimitChoice::kNone;
    int SpinEdit1 = kDiskMbMin;    // megabytes
    int SpinEdit5 = kDiskDaysMin;  // days
    int SpinEdit3 = 0;             // frame pause
    // "Aikataulut ja Partio"
    bool CheckBox3 = false;
    std::string ComboBox2;  // schedule name (typed or chosen)
    bool CheckBox4 = false;
    std::string ComboBox5;  // patrol schedule name
    int pinterval = kPatrolIntervalMin;
    PatrolUnit ComboBox4 = PatrolUnit::kMinutes;
    int SpinEdit2 = kPatrolPresetsMin;
    bool disablereconpatrol = false;
    int SpinEdit6 = 0;
    bool popbox = false;
    bool rpbox = false;
    // "Lisävalinnat"
    bool usepadmd = false;
    int padport = 0;
    std::string mstart;
    std::string mstop;
    bool monnomotion = false;
    int psi = 0;
    // "Esiasetukset"
    std::array<std::string, 16> p;
};

// Which controls the model and connection type leave usable.
struct TypeControls {
    bool define_enabled = true;    // "Määritä..." (user-defined model only)
    bool quality_enabled = false;  // qbox and its label
    bool size_enabled = false;     // sbox and its label
    bool channel_enabled = false;  // ComboBox3 and its label
    std::vector<std::string> channels;  // "1" .. count, at most kMaxChannels
    bool port_visible = false;          // "Video Port" and Iport
    bool snapshot_enabled = true;       // "Pikakuva"
    bool motion_enabled = true;         // "Täysi liike"
    bool capture_buttons_visible = false;  // "VFW ajuri..." (type 9)
    bool address_enabled = true;
    bool port_enabled = true;
    // The model has presets: "Esiasetukset" and "Vartio" shown, the patrol controls enabled.
    bool patrol = false;
};

// A refused "Ok": the message and the control to focus ("" for none).
struct EditorRefusal {
    std::string message;
    std::string field;
};

}  // namespace vdl::engine
