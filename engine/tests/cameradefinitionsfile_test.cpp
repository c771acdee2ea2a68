/*
 * Tests reading camera records from bytes and from a file, and exporting the active definitions to
 * another file. Records builds the byte image that the tests share; parsing is tested on memory
 * alone, while reading and exporting run in a temporary home folder. The export test builds up
 * state step by step: the copy it writes first is later the target that a failed export must leave
 * alone.
 */
#include "engine/cameralist/cameradefinitionsfile.h"

#include <fstream>

#include <gtest/gtest.h>

#include "engine/manager/webcamsdef.h"
#include "platform/error.h"
#include "platform/files.h"
#include "testing/temphome.h"

namespace {

namespace fs = std::filesystem;
using namespace vdl::engine;

// The records follow each other with no header or separator. All fields but the name are defaults,
// so the name alone decides whether a record is accepted.
std::vector<std::uint8_t> Records(const std::vector<std::string>& names) {
    std::vector<std::uint8_t> out;
    for (const auto& name : names) {
        twebcamsettings r = twebcamsettings::DefaultSettings("x");
        r.SetName(name);
        out.insert(out.end(), r.bytes.begin(), r.bytes.end());
    }
    return out;
}

// Usable records in file order; unusable names are named in one text, a cut-off last record
// is told with its length.
TEST(CameraDefinitionsFile, ParseSkipsUnusableNamesAndReportsACutOffRecord) {
    auto bytes = Records({"Piha", "", "../ulos", "Katu"});
    // The 100 extra bytes are less than one record, so they form the cut-off tail.
    bytes.resize(bytes.size() + 100, 0x41);
    const ImportedDefinitions d = ParseCameraDefinitions(bytes);
    ASSERT_EQ(d.records.size(), 2u);
    EXPECT_EQ(d.records[0].Name(), "Piha");
    EXPECT_EQ(d.records[1].Name(), "Katu");
    // An empty name cannot be quoted usefully, so it is given by its position, counted from 1.
    EXPECT_EQ(d.skipped, (std::vector<std::string>{"#2", "\"../ulos\""}));
    EXPECT_EQ(d.cut_off_bytes, 100);
    EXPECT_FALSE(d.too_many);
    EXPECT_EQ(ImportReport(d),
              (std::vector<std::string>{std::string(kImportUnusableNames) + "#2, \"../ulos\"",
                                        std::string(kImportCutOff) + "100 tavua"}));
    EXPECT_TRUE(ImportReport(ParseCameraDefinitions(Records({"A"}))).empty());
}

class DefinitionsFileTest : public vdl::testing::TempHome {
  protected:
    void SetUp() override {
        TempHome::SetUp();
        fs::create_directories(Home());
    }
};

// More than 1,000 records: the first 1,000 are taken and the rest reported, however large the
// file is.
TEST_F(DefinitionsFileTest, ReadingStopsAtTheRecordLimit) {
    const std::vector<std::uint8_t> one = Records({"C"});
    {
        // The block ends the stream's life, so everything is written out before the file is read.
        std::ofstream out(Home() / "big.def", std::ios::binary);
        // Two records above the limit and a 4-byte tail: since reading stops at 1,000, the tail is
        // not reached and cut_off_bytes stays 0.
        for (int i = 0; i < 1002; ++i)
            out.write(reinterpret_cast<const char*>(one.data()),
                      static_cast<std::streamsize>(one.size()));
        out << "tail";
    }
    const ImportedDefinitions d = ReadCameraDefinitions(Home() / "big.def");
    EXPECT_EQ(d.records.size(), 1000u);
    EXPECT_TRUE(d.too_many);
    EXPECT_EQ(d.cut_off_bytes, 0);
    EXPECT_THROW(ReadCameraDefinitions(Home() / "missing.def"), vdl::platform::VdlError);
}

// The active file is refused under any letter case and through a link to its folder; another
// target gets the same bytes; a failed write leaves the target as it was.
TEST_F(DefinitionsFileTest, ExportRefusesTheActiveFileAndKeepsAFailedTarget) {
    const fs::path base = Home() / "base";
    fs::create_directories(base);
    const auto bytes = Records({"Piha", "Katu"});
    vdl::platform::AtomicReplace(base / "webcams.def", bytes);
    fs::create_directory_symlink(base, Home() / "linkki");
    // On a case-sensitive file system the folder BASE does not exist, so the refusal cannot depend
    // on finding the target on disk.
    for (const fs::path& target : {base / "webcams.def", base / "WEBCAMS.DEF",
                                  Home() / "BASE" / "Webcams.Def", Home() / "linkki/webcams.def",
                                  base / "." / "webcams.def"}) {
        EXPECT_EQ(ExportCameraDefinitions(base.string() + "/", target),
                  ExportOutcome::OntoActiveFile)
            << target;
    }
    EXPECT_EQ(*vdl::platform::ReadWholeFile(base / "webcams.def"), bytes);

    // The base is given here without the closing slash used above; both forms must work.
    EXPECT_EQ(ExportCameraDefinitions(base, Home() / "copy.def"), ExportOutcome::Written);
    EXPECT_EQ(*vdl::platform::ReadWholeFile(Home() / "copy.def"), bytes);

    // A folder with content stands where the file should go, which makes the write fail without
    // any change of permissions.
    fs::create_directories(Home() / "dir.def" / "inside");
    EXPECT_EQ(ExportCameraDefinitions(base, Home() / "dir.def"), ExportOutcome::WriteFailed);
    EXPECT_TRUE(fs::exists(Home() / "dir.def" / "inside"));
    // This time the source is missing; the earlier copy must not be emptied or removed by the
    // attempt.
    EXPECT_EQ(ExportCameraDefinitions(Home() / "nobase", Home() / "copy.def"),
              ExportOutcome::WriteFailed);
    EXPECT_EQ(*vdl::platform::ReadWholeFile(Home() / "copy.def"), bytes);
}

}  // namespace
