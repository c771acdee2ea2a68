#include "engine/manager/webcamsdef.h"

#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/temphome.h"

namespace {

namespace fs = std::filesystem;
using vdl::engine::twebcamsettings;
using vdl::engine::WebcamsDef;
constexpr std::int64_t kR = WebcamsDef::kRecordSize;

twebcamsettings Camera(const std::string& name) {
    return twebcamsettings::DefaultSettings(name);
}

std::vector<char> FileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& p, const std::vector<char>& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file of the given records back to back, as the station writes it.
void WriteRecords(const fs::path& p, const std::vector<twebcamsettings>& records) {
    std::vector<char> bytes;
    for (const auto& r : records) bytes.insert(bytes.end(), r.bytes.begin(), r.bytes.end());
    WriteFile(p, bytes);
}

class WebcamsDefTest : public ::testing::Test {
  protected:
    vdl::testing::TempDir dir;
    WebcamsDef def = WebcamsDef::InFolder(dir.path());
};

TEST_F(WebcamsDefTest, ACameraWritesItsOwnRecordAndNoOther) {
    WriteRecords(def.Path(), {Camera("A"), Camera("B"), Camera("C"), Camera("D"), Camera("E")});
    auto d = Camera("D");
    d.SetDescription("muutettu");
    ASSERT_TRUE(def.Write(3, d));

    ASSERT_EQ(def.Count(), 5);
    for (const auto& [n, name] :
         std::vector<std::pair<int, std::string>>{{0, "A"}, {1, "B"}, {2, "C"}, {4, "E"}})
        EXPECT_EQ(def.Read(n)->bytes, Camera(name).bytes) << n;
    EXPECT_EQ(def.Read(3)->Description(), "muutettu");
    EXPECT_FALSE(def.Read(5).has_value());
    EXPECT_FALSE(def.Read(-1).has_value());
}

TEST_F(WebcamsDefTest, ANewCameraAppendsAtTheEnd) {
    EXPECT_EQ(def.Append(Camera("A")), 0);  // creates the missing file
    EXPECT_EQ(def.Append(Camera("B")), 1);
    EXPECT_EQ(def.Write(2, Camera("C")), true);  // writing at Count() appends too
    EXPECT_EQ(fs::file_size(def.Path()), static_cast<std::uintmax_t>(3 * kR));
    EXPECT_EQ(def.Read(2)->Name(), "C");
}

// A record number past the end would leave a hole of empty records; a missing file can only
// receive record 0. Both are refused and change nothing.
TEST_F(WebcamsDefTest, WritesPastTheEndAreRefusedAndChangeNothing) {
    EXPECT_FALSE(def.Write(3, Camera("X")));
    EXPECT_FALSE(fs::exists(def.Path()));

    WriteRecords(def.Path(), {Camera("A")});
    const auto before = FileBytes(def.Path());
    EXPECT_FALSE(def.Write(2, Camera("X")));
    EXPECT_FALSE(def.Write(-1, Camera("X")));
    EXPECT_EQ(FileBytes(def.Path()), before);
}

TEST_F(WebcamsDefTest, AFileThatCannotBeOpenedIsNeitherReplacedNorTruncated) {
    // A folder where the file should be: it can't be opened for writing, and must not be
    // removed or re-created.
    fs::create_directory(def.Path());
    fs::path inside = def.Path() / "keep.txt";
    WriteFile(inside, {'x'});
    EXPECT_FALSE(def.Write(0, Camera("A")));
    EXPECT_FALSE(def.Append(Camera("A")).has_value());
    EXPECT_TRUE(fs::is_directory(def.Path()));
    EXPECT_TRUE(fs::exists(inside));
    EXPECT_EQ(def.Count(), 0);
    EXPECT_TRUE(def.LoadCameras().empty());
}

// Records with an empty name are skipped when the list is loaded; each camera keeps the
// number of its own record, so the camera after the gap saves into its own record, not into
// the one before it.
TEST_F(WebcamsDefTest, CamerasAfterAnEmptyRecordKeepTheirRecordNumbers) {
    WriteRecords(def.Path(), {Camera("A"), twebcamsettings{}, Camera("C")});
    const auto cameras = def.LoadCameras();
    ASSERT_EQ(cameras.size(), 2u);
    EXPECT_EQ(cameras[0].record_number, 0);
    EXPECT_EQ(cameras[1].record_number, 2);
    EXPECT_EQ(cameras[1].settings.Name(), "C");

    auto c = cameras[1].settings;
    c.SetDescription("uusi");
    ASSERT_TRUE(def.Write(cameras[1].record_number, c));
    EXPECT_EQ(def.Read(0)->Name(), "A");
    EXPECT_EQ(def.Read(1)->Name(), "");
    EXPECT_EQ(def.Read(2)->Description(), "uusi");
    EXPECT_EQ(def.Append(Camera("D")), 3);
}

// A file cut in the middle of its last record: that record is not read, counted or loaded;
// the next append goes over the cut bytes and the file is whole again.
TEST_F(WebcamsDefTest, ARecordCutShortIsNotARecordAndIsWrittenOver) {
    WriteRecords(def.Path(), {Camera("A"), Camera("B")});
    fs::resize_file(def.Path(), static_cast<std::uintmax_t>(kR + 100));
    EXPECT_EQ(def.Count(), 1);
    EXPECT_TRUE(def.HasPartialRecord());
    EXPECT_FALSE(def.Read(1).has_value());
    ASSERT_EQ(def.LoadCameras().size(), 1u);

    EXPECT_EQ(def.Append(Camera("C")), 1);
    EXPECT_FALSE(def.HasPartialRecord());
    EXPECT_EQ(fs::file_size(def.Path()), static_cast<std::uintmax_t>(2 * kR));
    EXPECT_EQ(def.Read(1)->Name(), "C");
}

// A write the disk cannot take whole (here a file-size limit standing in for a full disk)
// leaves the file as it was: no half record at the end.
TEST_F(WebcamsDefTest, AWriteThatFailsHalfwayLeavesTheFileAsItWas) {
    WriteRecords(def.Path(), {Camera("A")});
    const auto before = FileBytes(def.Path());

    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);  // EFBIG instead of a signal
    rlimit small = old;
    small.rlim_cur = static_cast<rlim_t>(kR + 1000);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto appended = def.Append(Camera("B"));
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_FALSE(appended.has_value());
    EXPECT_EQ(FileBytes(def.Path()), before);
}

}  // namespace
