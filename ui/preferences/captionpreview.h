#pragma once
// The caption preview of the preferences ("Esikatsele"): the template expanded for a sample
// camera and drawn as the settings say into a silver sample strip. Also the conversion between
// the stored colours (0x00BBGGRR, red in the low byte) and Qt's.
#include <cstdint>
#include <string>

#include <QColor>
#include <QFont>
#include <QImage>

#include "engine/settings/tcaptionsettingsrec.h"

namespace vdl::ui {

inline constexpr const char* kPreviewCamera = "Cam001";
inline constexpr const char* kPreviewAddress = "192.168.0.111";

QColor ColourOfBgr(std::uint32_t bgr);
std::uint32_t BgrOfColour(const QColor& colour);

// The font the caption is drawn with (name, points, style bits).
QFont CaptionFont(const vdl::engine::tcaptionsettingsrec& captions);

struct PreviewText {
    std::string text;
    // Set when a "<" has no pair: the text is then the raw template.
    bool unpaired = false;
};
// date_time: the station's date-time of the moment shown.
PreviewText CaptionPreviewText(const std::string& tmpl, double date_time);

// The sample strip: silver, the text with two blanks each side at 10,10 in the caption's font
// and colour, over the background colour unless the background is transparent.
QImage DrawCaptionPreview(QSize size, const vdl::engine::tcaptionsettingsrec& captions,
                          const std::string& text);

}  // namespace vdl::ui
