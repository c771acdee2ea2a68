/*
 * Pins the rules that turn a camera's name, number and settings into folders on disk. The path
 * functions are checked as pure string building, and the name check both as a yes/no answer and as
 * a throwing call. Only the search for a free number touches real folders, made in a temporary
 * directory.
 */
#include "engine/camera/camerafolders.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/camera/twebcamsettings.h"
#include "platform/error.h"
#include "testing/temphome.h"

namespace {

using namespace vdl::engine;

TEST(CameraFolders, CameraAndRecordFolders) {
    auto s = twebcamsettings::DefaultSettings("Piha");
    EXPECT_EQ(CameraFolder("/srv/kamerat", s), "/srv/kamerat/Piha/");
    EXPECT_EQ(CameraFolder("/srv/kamerat/", s), "/srv/kamerat/Piha/");
    EXPECT_EQ(RecordFolder("/srv/kamerat/", s), "/srv/kamerat/Piha/");
    // A data folder replaces the whole record path, so the camera name is not appended to it.
    s.SetDataFolder("/mnt/levy/piha");
    EXPECT_EQ(RecordFolder("/srv/kamerat/", s), "/mnt/levy/piha/");
    s.SetDataFolder("/mnt/levy/piha/");
    EXPECT_EQ(RecordFolder("/srv/kamerat/", s), "/mnt/levy/piha/");
    EXPECT_EQ(CameraFolder("/srv/kamerat/", s), "/srv/kamerat/Piha/");  // lastpic.jpg stays
    // An empty base folder stays relative rather than becoming the root of the file system.
    EXPECT_EQ(WithTrailingSlash(""), "");
}

TEST(CameraFolders, OnlyOnePlainFolderNameIsACameraName) {
    for (const std::string ok : {"Cam001", "Etuovi 2", "Piha...", ".piilo", "a\\b", "äö€"})
        EXPECT_TRUE(IsSafeCameraName(ok)) << ok;
    // The explicit length 3 keeps the NUL inside the name; a bare literal would end at "a". The
    // 256 x's are one byte over the limit.
    const std::vector<std::string> bad = {
        "", ".", "..", "a/b", "/", "../muut", std::string("a\0b", 3), std::string(256, 'x')};
    for (const auto& name : bad) {
        EXPECT_FALSE(IsSafeCameraName(name)) << name;
        EXPECT_THROW(CheckCameraName(name), vdl::platform::VdlError) << name;
    }
    // 85 x "€" is 255 bytes in UTF-8 (fits), 86 x "€" is 258 (does not).
    std::string euro85;
    for (int i = 0; i < 85; ++i) euro85 += "€";
    EXPECT_TRUE(IsSafeCameraName(euro85));
    EXPECT_FALSE(IsSafeCameraName(euro85 + "€"));

    try {
        CheckCameraName("..");
        ADD_FAILURE();
    } catch (const vdl::platform::VdlError& e) {
        EXPECT_STREQ(e.what(), "Kameran nimi ei kelpaa kansion nimeksi: \"..\"");
    }
}

TEST(CameraFolders, CamNumberText) {
    // From 1000 on, the thousands become a letter: 2345 gives 2, so B, then 345. At 27000 the
    // letters run out and plain digits return.
    const std::vector<std::pair<int, std::string>> cases = {
        {1, "001"},     {42, "042"},     {999, "999"},     {1000, "A000"},
        {2345, "B345"}, {26999, "Z999"}, {27000, "27000"}, {0, "000"}};
    for (const auto& [n, want] : cases) EXPECT_EQ(CamNumberText(n), want) << n;
}

TEST(CameraFolders, FirstFreeNumberSkipsExistingFolders) {
    vdl::testing::TempDir dir;
    std::filesystem::create_directory(dir.path() / "Cam004");
    std::filesystem::create_directory(dir.path() / "Cam005");
    // The search starts one above the argument: Cam003 is absent, yet 3 is not returned, and 4 and
    // 5 are taken.
    EXPECT_EQ(FirstFreeCameraNumber(3, dir.path()), 6);
    EXPECT_EQ(FirstFreeCameraNumber(5, dir.path()), 6);
    EXPECT_EQ(FirstFreeCameraNumber(0, dir.path()), 1);
}

}  // namespace
