/*
 * Checks how OpenRecordingReader chooses a reader from the end of the file name, in any mix of
 * upper and lower case tried here. A .mjpg name gives an MjpgFileReader, a .fmpg name goes to the
 * factory set with SetEncodedVideoReaderFactory, and other names give a null pointer and a message
 * through the callback. The factory is shared by the whole process, so the test that sets one also
 * clears it.
 */
#include "recordings/format/openrecordingreader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/error.h"
#include "recordings/format/mjpgfilereader.h"
#include "recordings/format/tests/recfixtures.h"
#include "testing/temphome.h"

namespace {

namespace fs = std::filesystem;
using namespace vdl::rec;

TEST(OpenRecordingReader, PicksTheReaderByTheEndOfTheName) {
    vdl::testing::TempDir dir;
    const std::string record = testkit::MjpgRecord(testkit::FakeJpeg(10, 1), "20120305094107");
    for (const char* name : {"a.MJPG", "b.mjpg", "c.Mjpg"}) {
        testkit::WriteFile(dir.path() / name, record);
        std::string shown;
        auto r = OpenRecordingReader(dir.path() / name, {}, {},
                                     [&](const std::string& m) { shown = m; });
        ASSERT_NE(dynamic_cast<MjpgFileReader*>(r.get()), nullptr) << name;
        double t = 0;
        EXPECT_TRUE(r->ReadFrame(t));
        // The message callback is for refused types only; a successful open leaves it uncalled or
        // empty.
        EXPECT_EQ(shown, "");
    }
    // None of these exist on disk: the name alone decides, and an unknown type is reported by
    // message and null, not by an exception.
    for (const char* name : {"a.avi", "folder", "x.mjp"}) {
        std::string shown;
        EXPECT_EQ(OpenRecordingReader(dir.path() / name, {}, {},
                                      [&](const std::string& m) { shown = m; }),
                  nullptr);
        EXPECT_EQ(shown, "Unknown File Type") << name;
    }
    // A known type that cannot be opened throws instead, so callers must handle both kinds of
    // failure.
    EXPECT_THROW(OpenRecordingReader(dir.path() / "missing.mjpg"), vdl::platform::VdlError);
}

// A reader standing in for the reader link's; it only records how it was made.
class LinkReader final : public tmjpgfilereader {
  public:
    explicit LinkReader(fs::path n) : name(std::move(n)) {}
    // Empty answers that make the class complete; the tests here never call them.
    void SetPercent(std::int32_t) override {}
    std::int32_t GetPercent() override { return 0; }
    std::int64_t GetSize() override { return 0; }
    std::int64_t GetPosition() override { return 0; }
    std::optional<JpegPicture> ReadFrame(double&) override { return std::nullopt; }
    bool ReadTimestamp(double&) override { return false; }
    void SkipFrame() override {}
    void StepBack() override {}
    void Rewind() override {}
    void SeekEnd() override {}
    fs::path name;
};

TEST(OpenRecordingReader, EncodedVideoGoesToTheRegisteredLink) {
    // Comes before the factory is set: without one, a .fmpg name throws.
    EXPECT_THROW(OpenRecordingReader("/rec/cam/2012030509.fmpg"), vdl::platform::VdlError);

    int pumped = 0;
    SetEncodedVideoReaderFactory([](const fs::path& name, PumpCallback pump, RunInThreadCallback) {
        pump();  // the link may pump while it waits
        return std::make_unique<LinkReader>(name);
    });
    auto r = OpenRecordingReader("/rec/cam/2012030509.FMPG", [&] { ++pumped; });
    // Cleared before the checks, so a failing ASSERT cannot leave this factory behind for other
    // tests. The reader already made is not affected.
    SetEncodedVideoReaderFactory({});
    auto* link = dynamic_cast<LinkReader*>(r.get());
    ASSERT_NE(link, nullptr);
    // The name arrives unchanged, with its capital letters, although the type was matched without
    // regard to case.
    EXPECT_EQ(link->name, "/rec/cam/2012030509.FMPG");
    EXPECT_EQ(pumped, 1);
}

}  // namespace
