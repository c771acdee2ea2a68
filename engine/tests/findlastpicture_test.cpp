/*
 * Writes a lastpic.jpg into a temporary folder, lets FindLastPicture look there and checks three
 * results together: the returned name, the decoded picture and whether the file is still on disk.
 * A good file gives its name and stays, a missing one gives an empty name, and a damaged one gives
 * an empty name and is removed.
 */
#include "engine/camera/findlastpicture.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QImage>

#include "platform/jpeg.h"
#include "testing/temphome.h"

namespace {

namespace fs = std::filesystem;
using vdl::engine::FindLastPicture;

void WriteBytes(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> Jpeg(int w, int h) {
    QImage image(w, h, QImage::Format_BGR888);
    image.fill(Qt::green);
    return vdl::platform::EncodeJpeg(image, 80);
}

TEST(FindLastPicture, GivesTheNameAndThePictureOfAGoodFile) {
    vdl::testing::TempDir dir;
    WriteBytes(dir.path() / "lastpic.jpg", Jpeg(64, 48));
    QImage picture;
    EXPECT_EQ(FindLastPicture(dir.path(), &picture), "lastpic.jpg");
    EXPECT_EQ(picture.size(), QSize(64, 48));
    EXPECT_TRUE(fs::exists(dir.path() / "lastpic.jpg"));
}

TEST(FindLastPicture, NoFileGivesNoName) {
    vdl::testing::TempDir dir;
    // The picture argument may be left out when only the name is wanted.
    EXPECT_EQ(FindLastPicture(dir.path()), "");
    EXPECT_EQ(FindLastPicture(dir.path() / "no-such-folder"), "");
}

// A damaged picture is deleted, so the camera does not trip over it at every look.
TEST(FindLastPicture, DamagedFilesAreDeleted) {
    // The half kept for the last case still begins like a real JPEG, so a look at the first bytes
    // alone would not find the damage.
    const std::vector<std::uint8_t> good = Jpeg(64, 48);
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"not a picture", {'h', 'e', 'l', 'l', 'o'}},
        {"empty", {}},
        {"cut in half", std::vector<std::uint8_t>(good.begin(), good.begin() + good.size() / 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so no file left by one can affect the next.
        vdl::testing::TempDir dir;
        WriteBytes(dir.path() / "lastpic.jpg", c.bytes);
        QImage picture;
        EXPECT_EQ(FindLastPicture(dir.path(), &picture), "");
        EXPECT_TRUE(picture.isNull());
        EXPECT_FALSE(fs::exists(dir.path() / "lastpic.jpg"));
    }
}

}  // namespace
