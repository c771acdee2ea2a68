#pragma once
// The caption settings: the whole content of "globcap.dat" in the program folder, one 312-byte
// record with no header. An all-zero record (missing file) means no caption.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/record.h"

namespace vdl::engine {

struct tcaptionsettingsrec : platform::Record<312> {
    // Font style bits at +298.
    static constexpr std::uint8_t kBold = 1;
    static constexpr std::uint8_t kItalic = 2;
    static constexpr std::uint8_t kUnderline = 4;
    static constexpr std::uint8_t kStrikeOut = 8;
    // Horizontal places at +309.
    static constexpr std::uint8_t kLeft = 0;
    static constexpr std::uint8_t kRight = 1;
    static constexpr std::uint8_t kCentre = 2;

    // +0: draw a caption over shown and exported pictures.
    bool CaptionOn() const { return Flag(0); }
    void SetCaptionOn(bool v) { SetFlag(0, v); }
    // +1: the template, text[255] with tags in angle brackets (see expandcaption).
    std::string Template() const { return Text(1, 255); }
    void SetTemplate(std::string_view v) { SetText(1, 255, v); }
    // +257: font name, text[32]. +290..291 padding.
    std::string FontName() const { return Text(257, 32); }
    void SetFontName(std::string_view v) { SetText(257, 32, v); }
    // +292: font colour 0x00BBGGRR.
    std::int32_t FontColor() const { return I32(292); }
    void SetFontColor(std::int32_t v) { SetI32(292, v); }
    // +296: font size in points.
    std::int16_t FontSize() const { return I16(296); }
    void SetFontSize(std::int16_t v) { SetI16(296, v); }
    // +298: style bits kBold | kItalic | kUnderline | kStrikeOut.
    std::uint8_t FontStyle() const { return U8(298); }
    void SetFontStyle(std::uint8_t v) { SetU8(298, v); }
    // +299: write the caption into lastpic.jpg as well.
    bool WriteToLastPic() const { return Flag(299); }
    void SetWriteToLastPic(bool v) { SetFlag(299, v); }
    // +300: 1 transparent background, 0 filled with BackgroundColor. +301..303 padding.
    bool Transparent() const { return Flag(300); }
    void SetTransparent(bool v) { SetFlag(300, v); }
    // +304: background colour 0x00BBGGRR.
    std::int32_t BackgroundColor() const { return I32(304); }
    void SetBackgroundColor(std::int32_t v) { SetI32(304, v); }
    // +308: 0 top, 1 bottom.
    bool Bottom() const { return Flag(308); }
    void SetBottom(bool v) { SetFlag(308, v); }
    // +309: kLeft, kRight or kCentre. +310..311 padding.
    std::uint8_t Placement() const { return U8(309); }
    void SetPlacement(std::uint8_t v) { SetU8(309, v); }
};

static_assert(sizeof(tcaptionsettingsrec) == 312);

}  // namespace vdl::engine
