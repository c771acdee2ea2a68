/*
 * Carries a model's settings over to a camera one field at a time, through the accessors of both
 * records, because the two layouts differ. Everything but the extra functions overwrites what the
 * camera had.
 */
#include "engine/models/modelcopy.h"

namespace vdl::engine {

void CopyModelIntoCamera(const tcameradefinition& model, twebcamsettings& camera) {
    camera.SetSnapshotPath(model.SnapshotPath());
    camera.SetStreamPath(model.StreamPath());
    camera.SetHomePagePath(model.HomePagePath());
    camera.SetConfigPagePath(model.ConfigPagePath());
    camera.SetVariableSize(model.VariableSize());
    camera.SetSmallSizePart(model.SmallSizePart());
    camera.SetMediumSizePart(model.MediumSizePart());
    camera.SetLargeSizePart(model.LargeSizePart());
    camera.SetVariableQuality(model.VariableQuality());
    camera.SetLowQualityPart(model.LowQualityPart());
    camera.SetNormalQualityPart(model.NormalQualityPart());
    camera.SetHighQualityPart(model.HighQualityPart());
    camera.SetUseChannelTemplate(model.MultiChannel());
    camera.SetChannelCount(model.ChannelCount());
    camera.SetChannelTemplate(model.ChannelTemplate());
    camera.SetConnectionType(model.ConnectionType());
    // The mask drops the high byte: a stored 0x0103 arrives as 3.
    camera.SetClickStyle(static_cast<std::uint8_t>(model.ClickStyle() & 0xFF));
    camera.SetUseDigest(model.UseDigest());
    for (int n = 1; n <= tcameradefinition::kExtraFunctionCount; ++n) {
        // The address alone decides: a camera entry with other fields filled but no address is
        // still overwritten.
        if (camera.ExtraFunction(n).Url().empty())
            camera.SetExtraFunction(n, model.ExtraFunction(n));
    }
}

}  // namespace vdl::engine
