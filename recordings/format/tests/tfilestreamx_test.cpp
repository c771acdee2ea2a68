/*
 * Checks seeking, short reads and open errors of TFileStreamx on a ten-byte file whose digits
 * equal their own offsets, so a byte read shows where it came from.
 */
#include "recordings/format/tfilestreamx.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/error.h"
#include "recordings/format/tests/recfixtures.h"
#include "testing/temphome.h"

namespace {

using vdl::rec::TFileStreamx;

TEST(TFileStreamx, SeeksFromEachOriginAndReadsShortAtTheEnd) {
    vdl::testing::TempDir dir;
    vdl::rec::testkit::WriteFile(dir.path() / "f", "0123456789");
    TFileStreamx f(dir.path() / "f");
    EXPECT_EQ(f.GetSize64(), 10);
    std::vector<std::uint8_t> buf(4);
    // Origin 2 counts from the end (10 - 3 = 7) and origin 1 from the present position.
    EXPECT_EQ(f.Seek64(-3, 2), 7);
    EXPECT_EQ(f.Read(buf), 3u);
    EXPECT_EQ(buf[0], '7');
    EXPECT_EQ(f.Read(buf), 0u);
    EXPECT_EQ(f.GetPosition64(), 10);
    EXPECT_EQ(f.Seek64(-4, 1), 6);
    EXPECT_EQ(f.Seek64(-100, 1), 0);  // never before the start
    f.SetPosition64(2);
    EXPECT_EQ(f.Read(buf), 4u);
    EXPECT_EQ(buf[3], '5');
    // Offsets past the end or below 0 read nothing and do not throw.
    EXPECT_EQ(f.ReadAt(100, buf), 0u);
    EXPECT_EQ(f.ReadAt(-1, buf), 0u);
}

TEST(TFileStreamx, OpenFailuresCarryTheName) {
    vdl::testing::TempDir dir;
    // A folder is tried as well, because a POSIX open for reading can succeed on one; it must fail
    // with the same text.
    for (const auto& p : {dir.path() / "missing", dir.path()}) {
        try {
            TFileStreamx f(p);
            ADD_FAILURE() << p;
        } catch (const vdl::platform::VdlError& e) {
            EXPECT_EQ(std::string(e.what()), "Et voi avata tiedostoa " + p.string());
        }
    }
}

}  // namespace
