/*
 * Checks what copying a camera model into a camera's settings changes and what it leaves alone.
 * Model() builds a source with long texts and Camera() a target whose own values differ from it;
 * each test copies one into the other and compares the result. The first test covers the plain
 * fields and their cutting, the second the sixteen extra functions, where the camera's own entry
 * can win.
 */
#include "engine/models/modelcopy.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using vdl::engine::CopyModelIntoCamera;
using vdl::engine::tcameradefinition;
using vdl::engine::textrafunctionrec;
using vdl::engine::twebcamsettings;

// Each long field gets its own letter, so a wrong length shows a wrong cut and a wrong letter
// shows two fields mixed up.
std::string Long(char c, std::size_t n) {
    return std::string(n, c);
}

textrafunctionrec Entry(const std::string& name, const std::string& url) {
    textrafunctionrec e;
    e.SetEnabled(true);
    e.SetName(name);
    e.SetDescription(name + " hint");
    e.SetUrl(url);
    return e;
}

tcameradefinition Model() {
    tcameradefinition m;
    m.SetTypeName("Axis 2100");
    m.SetSnapshotPath(Long('s', 200));
    m.SetStreamPath(Long('t', 200));
    m.SetHomePagePath(Long('h', 255));
    m.SetConfigPagePath(Long('c', 255));
    // False here and in SetMultiChannel against true in Camera(): the copy has to clear the
    // camera's switches too, not only set them.
    m.SetVariableSize(false);
    m.SetSmallSizePart(Long('1', 200));
    m.SetMediumSizePart(Long('2', 200));
    m.SetLargeSizePart(Long('3', 200));
    m.SetVariableQuality(true);
    m.SetLowQualityPart(Long('l', 200));
    m.SetNormalQualityPart(Long('n', 200));
    m.SetHighQualityPart(Long('q', 200));
    m.SetPtzLeft("left");
    m.SetPresetTemplate("p=!");
    m.SetPresetCount(8);
    m.SetChannelTemplate(Long('k', 200));
    m.SetChannelCount(320);
    // The camera keeps only the low byte: 0x0203 arrives as 3.
    m.SetClickStyle(0x0203);
    m.SetConnectionType(27);
    m.SetMultiChannel(false);
    // The value 2 shows that the flag is normalised: the camera's byte 19645 must become 1 and not
    // 2.
    m.bytes[5899] = 2;  // any non-zero byte means Digest
    for (int n = 1; n <= 16; ++n)
        m.SetExtraFunction(n, Entry("m" + std::to_string(n), "model/" + std::to_string(n)));
    return m;
}

twebcamsettings Camera() {
    auto c = twebcamsettings::DefaultSettings("Piha");
    c.SetAddress("192.168.0.20");
    c.SetModelName("Axis 2100");
    c.SetPreset(1, "own preset");
    c.SetVariableSize(true);
    c.SetUseChannelTemplate(true);
    // Entry 3 has an address and so survives the copy. Entry 5 has only a name, which is not
    // enough, and is replaced by the model's.
    c.SetExtraFunction(3, Entry("own", "cgi/own"));
    c.SetExtraFunction(5, Entry("named but no address", ""));
    return c;
}

TEST(modelcopy, ModelFieldsReachTheCameraCutToItsFields) {
    const tcameradefinition m = Model();
    twebcamsettings c = Camera();
    CopyModelIntoCamera(m, c);

    struct Case {
        const char* field;
        std::string actual;
        std::string expected;
    };
    // The limits differ by field: 200 letters are cut to 127 in the two paths and in the small and
    // medium size parts, but arrive whole in the large size part, the quality parts and the
    // channel template.
    const std::vector<Case> cases = {
        {"SnapshotPath", c.SnapshotPath(), Long('s', 127)},
        {"StreamPath", c.StreamPath(), Long('t', 127)},
        {"HomePagePath", c.HomePagePath(), Long('h', 255)},
        {"ConfigPagePath", c.ConfigPagePath(), Long('c', 255)},
        {"SmallSizePart", c.SmallSizePart(), Long('1', 127)},
        {"MediumSizePart", c.MediumSizePart(), Long('2', 127)},
        {"LargeSizePart", c.LargeSizePart(), Long('3', 200)},
        {"LowQualityPart", c.LowQualityPart(), Long('l', 200)},
        {"NormalQualityPart", c.NormalQualityPart(), Long('n', 200)},
        {"HighQualityPart", c.HighQualityPart(), Long('q', 200)},
        {"ChannelTemplate", c.ChannelTemplate(), Long('k', 200)},
        {"VariableSize", std::to_string(c.VariableSize()), "0"},
        {"VariableQuality", std::to_string(c.VariableQuality()), "1"},
        {"UseChannelTemplate", std::to_string(c.UseChannelTemplate()), "0"},
        {"ChannelCount", std::to_string(c.ChannelCount()), "320"},
        {"ConnectionType", std::to_string(c.ConnectionType()), "27"},
        {"ClickStyle", std::to_string(c.ClickStyle()), "3"},
        {"UseDigest byte", std::to_string(c.bytes[19645]), "1"},
        // What the copy leaves alone: the camera's own settings.
        {"Name", c.Name(), "Piha"},
        {"Address", c.Address(), "192.168.0.20"},
        {"ModelName", c.ModelName(), "Axis 2100"},
        {"Preset1", c.Preset(1), "own preset"},
    };
    for (const auto& k : cases) EXPECT_EQ(k.actual, k.expected) << k.field;
}

TEST(modelcopy, ACameraKeepsTheExtraFunctionsItHasAnAddressFor) {
    const tcameradefinition m = Model();
    twebcamsettings c = Camera();
    // Taken before the copy, since afterwards the camera could no longer show what it held.
    const textrafunctionrec own = c.ExtraFunction(3);
    CopyModelIntoCamera(m, c);

    for (int n = 1; n <= 16; ++n) {
        // Whole records are compared, so an entry mixed from both sides fails: 3 must be entirely
        // the camera's, and the other fifteen entirely the model's.
        const auto expected = n == 3 ? own.bytes : m.ExtraFunction(n).bytes;
        EXPECT_EQ(c.ExtraFunction(n).bytes, expected) << n;
    }
}

}  // namespace
