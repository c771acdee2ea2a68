#include "engine/cameralist/cameracleanup.h"

#include <fstream>

#include <gtest/gtest.h>

#include "testing/temphome.h"

namespace {

namespace fs = std::filesystem;
using vdl::engine::CleanUpCameraFolder;

void Touch(const fs::path& p) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "x";
}

class CleanUpTest : public vdl::testing::TempHome {
  protected:
    void SetUp() override {
        TempHome::SetUp();
        fs::create_directories(Base());
        fs::create_directories(Outside());
        Touch(Outside() / "keep.jpg");
    }
    fs::path Base() const { return Home() / "base"; }
    fs::path Outside() const { return Home() / "outside"; }
    std::string BaseText() const { return Base().string() + "/"; }
    std::string Message(const std::string& name) const {
        return "Ongelma hakemistoa poistettaessa :" + BaseText() + name + "-- Poista käsin";
    }
};

// The pictures and recordings go by mask and the empty folder with them; any other file keeps
// the folder (and itself), and the operator is told.
TEST_F(CleanUpTest, PicturesGoByMaskAndOtherFilesKeepTheFolder) {
    struct Row {
        std::vector<std::string> files;
        std::vector<std::string> left;  // files still there afterwards
        bool added_header;
        bool folder_stays;
    };
    const Row rows[] = {
        {{"2024010112.mjpg", "a.FMPG", "lastpic.jpg", "header.txt"}, {}, false, false},
        {{"lastpic.jpg", "mask.bmp"}, {"mask.bmp"}, false, true},
        {{"x.jpg", "addhead.txt"}, {"addhead.txt"}, false, true},
        {{"x.jpg", "addhead.txt"}, {}, true, false},
        {{"x.jpg", "sub/y.jpg"}, {"sub/y.jpg"}, false, true},
    };
    for (const Row& row : rows) {
        const fs::path folder = Base() / "Piha";
        for (const auto& f : row.files) Touch(folder / f);
        const auto message = CleanUpCameraFolder(BaseText(), "Piha", row.added_header);
        EXPECT_EQ(fs::exists(folder), row.folder_stays) << row.files.front();
        EXPECT_EQ(message.has_value(), row.folder_stays);
        if (message) {
            EXPECT_EQ(*message, Message("Piha"));
        }
        for (const auto& f : row.left) EXPECT_TRUE(fs::exists(folder / f)) << f;
        fs::remove_all(folder);
    }
}

// Names that are not one plain folder name, and folders that lead out of the base through a
// link, are refused before anything is deleted.
TEST_F(CleanUpTest, EscapingFoldersAreRefusedUntouched) {
    Touch(Base() / "Katu" / "keep.jpg");
    fs::create_directory_symlink(Outside(), Base() / "Ulos");
    fs::create_directory_symlink(Base() / "Katu", Base() / "Toinen");
    for (const std::string name : {"..", "../outside", "Ulos", "Toinen", ""}) {
        EXPECT_EQ(CleanUpCameraFolder(BaseText(), name), Message(name)) << name;
        EXPECT_TRUE(fs::exists(Outside() / "keep.jpg")) << name;
        EXPECT_TRUE(fs::exists(Base() / "Katu" / "keep.jpg")) << name;
    }
    EXPECT_TRUE(fs::is_symlink(Base() / "Ulos"));
    // A folder that is not there has nothing to clean.
    EXPECT_EQ(CleanUpCameraFolder(BaseText(), "Puuttuu"), std::nullopt);
}

}  // namespace
