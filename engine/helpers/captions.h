#pragma once
// Picture captions: a template with tags in angle brackets ("<CAMNAME> <SHORTDATE>") expanded
// for one camera and one moment, and drawn over a picture with the caption settings.
#include <string>
#include <string_view>

#include <QImage>

#include "engine/settings/tcaptionsettingsrec.h"

namespace vdl::engine {

// What the tags of a caption refer to. DateTime is the station's date-time (days since
// 1899-12-30, local time); 0 means "no time", which shows placeholders.
struct CaptionData {
    std::string CamName;
    std::string CamAddress;
    double DateTime = 0;
};

// The value of one tag (its name in any letter case). Unknown tags give their own text.
std::string CaptionTagValue(std::string_view tag, const CaptionData& data);

// Expands every "<tag>" of the template; other characters are copied. The result is cut to
// 255 characters (whole UTF-8 characters), the room of the station's caption texts.
// Throws VdlError(kUnpairedTagMessage) when a "<" has no ">" after it.
std::string expandcaption(std::string_view tmpl, std::string_view cam_name,
                          std::string_view cam_address, double date_time);

// Draws the text over the bitmap as the settings say. Nothing when the caption is off, the text
// is empty or the bitmap cannot be painted.
void drawcaption(QImage& bitmap, std::string_view text, const tcaptionsettingsrec& settings);

}  // namespace vdl::engine
