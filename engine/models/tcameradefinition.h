#pragma once
// A camera model: how to talk to one kind of camera. One record is the whole content of one
// .CDF file (18,220 bytes, no header, no padding), so the layout below is the file format.
// The one byte no accessor names (5891) is carried through unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/camera/textrafunctionrec.h"
#include "platform/record.h"

namespace vdl::engine {

class tcameradefinition : public vdl::platform::Record<18220> {
  public:
    static constexpr int kExtraFunctionCount = 16;
    static constexpr std::size_t kExtraFunctionsOffset = 5900;
    // The ten pan-tilt-zoom addresses in their stored order: left, right, up, down, home,
    // zoom in, zoom out, focus near, focus far, focus auto.
    static constexpr int kPtzCount = 10;

    // The model name; cameras refer to their model by it (compared in lower case).
    std::string TypeName() const { return Text(0, 255); }
    void SetTypeName(std::string_view v) { SetText(0, 255, v); }
    std::string SnapshotPath() const { return Text(256, 255); }
    void SetSnapshotPath(std::string_view v) { SetText(256, 255, v); }
    std::string StreamPath() const { return Text(512, 255); }
    void SetStreamPath(std::string_view v) { SetText(512, 255, v); }
    std::string HomePagePath() const { return Text(768, 255); }
    void SetHomePagePath(std::string_view v) { SetText(768, 255, v); }
    std::string ConfigPagePath() const { return Text(1024, 255); }
    void SetConfigPagePath(std::string_view v) { SetText(1024, 255, v); }

    bool VariableSize() const { return Flag(1280); }
    void SetVariableSize(bool v) { SetFlag(1280, v); }
    std::string SmallSizePart() const { return Text(1281, 255); }
    void SetSmallSizePart(std::string_view v) { SetText(1281, 255, v); }
    std::string MediumSizePart() const { return Text(1537, 255); }
    void SetMediumSizePart(std::string_view v) { SetText(1537, 255, v); }
    std::string LargeSizePart() const { return Text(1793, 255); }
    void SetLargeSizePart(std::string_view v) { SetText(1793, 255, v); }

    bool VariableQuality() const { return Flag(2049); }
    void SetVariableQuality(bool v) { SetFlag(2049, v); }
    std::string LowQualityPart() const { return Text(2050, 255); }
    void SetLowQualityPart(std::string_view v) { SetText(2050, 255, v); }
    std::string NormalQualityPart() const { return Text(2306, 255); }
    void SetNormalQualityPart(std::string_view v) { SetText(2306, 255, v); }
    std::string HighQualityPart() const { return Text(2562, 255); }
    void SetHighQualityPart(std::string_view v) { SetText(2562, 255, v); }

    // A non-empty PtzLeft marks a model that has pan-tilt-zoom.
    std::string PtzLeft() const { return Text(2818, 255); }
    void SetPtzLeft(std::string_view v) { SetText(2818, 255, v); }
    std::string PtzRight() const { return Text(3074, 255); }
    void SetPtzRight(std::string_view v) { SetText(3074, 255, v); }
    std::string PtzUp() const { return Text(3330, 255); }
    void SetPtzUp(std::string_view v) { SetText(3330, 255, v); }
    std::string PtzDown() const { return Text(3586, 255); }
    void SetPtzDown(std::string_view v) { SetText(3586, 255, v); }
    std::string PtzHome() const { return Text(3842, 255); }
    void SetPtzHome(std::string_view v) { SetText(3842, 255, v); }
    std::string PtzZoomIn() const { return Text(4098, 255); }
    void SetPtzZoomIn(std::string_view v) { SetText(4098, 255, v); }
    std::string PtzZoomOut() const { return Text(4354, 255); }
    void SetPtzZoomOut(std::string_view v) { SetText(4354, 255, v); }
    std::string PtzFocusNear() const { return Text(4610, 255); }
    void SetPtzFocusNear(std::string_view v) { SetText(4610, 255, v); }
    std::string PtzFocusFar() const { return Text(4866, 255); }
    void SetPtzFocusFar(std::string_view v) { SetText(4866, 255, v); }
    std::string PtzFocusAuto() const { return Text(5122, 255); }
    void SetPtzFocusAuto(std::string_view v) { SetText(5122, 255, v); }
    bool HasPtz() const { return !PtzLeft().empty(); }
    // Pan-tilt-zoom address n (1..10, the stored order above), as the address editor lists
    // them. Another n reads empty and writes nothing.
    std::string Ptz(int n) const;
    void SetPtz(int n, std::string_view v);

    std::string ChannelTemplate() const { return Text(5378, 255); }
    void SetChannelTemplate(std::string_view v) { SetText(5378, 255, v); }
    // "!" stands for the preset number, "%" for the preset name.
    std::string PresetTemplate() const { return Text(5634, 255); }
    void SetPresetTemplate(std::string_view v) { SetText(5634, 255, v); }
    std::uint8_t PresetCount() const { return U8(5890); }
    void SetPresetCount(std::uint8_t v) { SetU8(5890, v); }
    // 1 to 64.
    std::uint16_t ChannelCount() const { return U16(5892); }
    void SetChannelCount(std::uint16_t v) { SetU16(5892, v); }
    // Click-to-centre style: 0 none, 1..5 a maker family (see ClickStyleText).
    std::uint16_t ClickStyle() const { return U16(5894); }
    void SetClickStyle(std::uint16_t v) { SetU16(5894, v); }
    // 0..27: the acquisition driver that serves the model (see ConnectionTypeText).
    std::uint16_t ConnectionType() const { return U16(5896); }
    void SetConnectionType(std::uint16_t v) { SetU16(5896, v); }
    bool MultiChannel() const { return Flag(5898); }
    void SetMultiChannel(bool v) { SetFlag(5898, v); }
    // Digest when set, else Basic.
    bool UseDigest() const { return Flag(5899); }
    void SetUseDigest(bool v) { SetFlag(5899, v); }

    // Extra functions 1..16. Another n reads an empty (disabled) entry and writes nothing.
    textrafunctionrec ExtraFunction(int n) const;
    void SetExtraFunction(int n, const textrafunctionrec& v);

  private:
    static std::size_t PtzOffset(int n) { return 2818 + static_cast<std::size_t>(n - 1) * 256; }
};
static_assert(sizeof(tcameradefinition) == 18220);
static_assert(tcameradefinition::kExtraFunctionsOffset +
                  tcameradefinition::kExtraFunctionCount * sizeof(textrafunctionrec) ==
              tcameradefinition::kSize);

}  // namespace vdl::engine
