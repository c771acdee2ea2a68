// "globcap.dat": the record's bytes, the reading of short and long files and the whole-file
// write.
#include "engine/preferences/captionsettingsfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/error.h"
#include "testing/golden.h"
#include "testing/temphome.h"

namespace {

namespace fs = std::filesystem;
using vdl::engine::tcaptionsettingsrec;

// Shared by the byte test and the file test. A value changed here must be changed in the golden
// bytes too.
tcaptionsettingsrec Sample() {
    tcaptionsettingsrec r;
    r.SetCaptionOn(true);
    // The "ä" is two bytes here in UTF-8 but the single byte E4 in the record.
    r.SetTemplate("<CAMNAME> ä");
    r.SetFontName("DejaVu Sans");
    r.SetFontColor(0x0000FF);  // red
    r.SetFontSize(12);
    r.SetFontStyle(tcaptionsettingsrec::kBold | tcaptionsettingsrec::kStrikeOut);
    r.SetWriteToLastPic(true);
    r.SetTransparent(true);
    r.SetBackgroundColor(0xC0C0C0);
    r.SetBottom(true);
    r.SetPlacement(tcaptionsettingsrec::kCentre);
    return r;
}

TEST(CaptionSettingsFile, RecordBytesAreGolden) {
    using vdl::testing::I32Patch;
    using vdl::testing::TextPatch;
    // Offsets are fixed by the file format. At 296 stands the font size 12, and at 298 the 9 is
    // bold and strike-out combined. At 308 the 1 is the bottom flag and the 2 the centre
    // placement.
    const auto golden = vdl::testing::ImageOf(
        312, {{0, {1}},
              TextPatch(1, "<CAMNAME> \xE4"),
              TextPatch(257, "DejaVu Sans"),
              I32Patch(292, 0x0000FF),
              {296, {12, 0, 9, 1, 1}},
              I32Patch(304, 0xC0C0C0),
              {308, {1, 2}}});
    EXPECT_TRUE(vdl::testing::BytesEqual(Sample().Bytes(), golden));
}

class CaptionFile : public vdl::testing::TempHome {};

TEST_F(CaptionFile, WrittenWholeAndReadBack) {
    const fs::path file = Temp() / "globcap.dat";
    EXPECT_EQ(vdl::engine::LoadCaptionSettings(file), tcaptionsettingsrec{});  // missing
    vdl::engine::SaveCaptionSettings(file, Sample());
    // The file holds the record and nothing else, with no header.
    EXPECT_EQ(fs::file_size(file), 312u);
    EXPECT_EQ(vdl::engine::LoadCaptionSettings(file), Sample());

    // A longer file gives its first record; a short one none at all.
    std::ofstream(file, std::ios::app) << "tail";
    EXPECT_EQ(vdl::engine::LoadCaptionSettings(file), Sample());
    // Cuts off the tail and the record's last byte: a single missing byte is enough to get the
    // default record.
    fs::resize_file(file, 311);
    EXPECT_EQ(vdl::engine::LoadCaptionSettings(file), tcaptionsettingsrec{});

    // Saving reports a missing directory by throwing, whereas loading a missing file quietly gives
    // defaults.
    EXPECT_THROW(vdl::engine::SaveCaptionSettings(Temp() / "missing" / "globcap.dat", Sample()),
                 vdl::platform::VdlError);
}

}  // namespace
