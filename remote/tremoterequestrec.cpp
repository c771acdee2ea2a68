/*
 * Translates between numeric command codes and the words of the HTTP form through one table
 * indexed by code minus 700. Both directions use that table, so a word's position is its code:
 * inserting or removing an entry in the middle renumbers every later one.
 */
#include "remote/tremoterequestrec.h"

#include <array>

namespace vdl::remote {

namespace {

// Index i holds the word of code 700 + i; "" where only the binary form has the code.
constexpr std::array<std::string_view, 46> kWords = {
    "kmi_getcurrentpic",  "kmi_getrecording",     "kmi_startall",
    "kmi_stopall",        "kmi_getcamstatus",     "kmi_getwebcamsdef",
    "kmi_getalarmlog",    "kmi_monitorcam",       "kmi_motioncam",
    "kmi_recordcam",      "kmi_stopcam",          "kmi_enablecam",
    "kmi_disablecam",     "kmi_enablealarms",     "kmi_disablealarms",
    "kmi_enabletimer",    "kmi_disabletimer",     "kmi_startpatrol",
    "kmi_stoppatrol",     "kmi_ptz_left",         "kmi_ptz_right",
    "kmi_ptz_up",         "kmi_ptz_down",         "kmi_ptz_home",
    "kmi_ptz_zoomin",     "kmi_ptz_zoomout",      "kmi_ptz_focusnear",
    "kmi_ptz_focusfar",   "kmi_ptz_focusauto",    "kmi_ptz_gotopreset",
    "kmi_checkalarms",    "kmi_checkauth",        "kmi_getstatic",
    "kmi_getcamstatuses", "kmi_ping",             "",
    "",                   "kmi_setfilename",      "kmi_getnextframe",
    "kmi_getpreviousframe", "kmi_getfirstframe",  "kmi_getlastframe",
    "kmi_setpercentage",  "kmi_doextrafunction",  "kmi_getwebcamsdata",
    "kmi_getmjpegfilelistios",
};

}  // namespace

std::string_view RemoteCommandWord(std::int32_t code) {
    // The range check keeps the subtraction below within 0 to 45, the table's indexes.
    if (!IsRemoteCommand(code)) return {};
    return kWords[static_cast<std::size_t>(code - kFirstRemoteCommand)];
}

std::int32_t RemoteCommandCode(std::string_view word) {
    // Without this, an empty word would match the blank entry at index 35 and come back as code
    // 735.
    if (word.empty()) return 0;
    // The comparison is exact, so the caller must pass lower case; kmi_ping at index 34 gives 734.
    for (std::size_t i = 0; i < kWords.size(); ++i)
        if (kWords[i] == word) return kFirstRemoteCommand + static_cast<std::int32_t>(i);
    return 0;
}

}  // namespace vdl::remote
