// Links dropped from other programs: which lines count as addresses, and the shortcut files.
#include "ui/quickbar/linkdrops.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testing/temphome.h"

namespace vdl::ui {
namespace {

std::vector<std::string> Addresses(std::string_view text) {
    std::vector<std::string> got;
    AddAddressText(text, [&got](const std::string& a) { got.push_back(a); });
    return got;
}

TEST(LinkDropsTest, EveryHttpLineOfATextIsAnAddress) {
    EXPECT_EQ(Addresses("http://a\r\nftp://b\nHTTP:C\rhttps://d\n http://e\nhttp:"),
              (std::vector<std::string>{"http://a", "HTTP:C", "http:"}));
    EXPECT_TRUE(Addresses("").empty());
    EXPECT_TRUE(Addresses("htt").empty());
}

class UrlFileTest : public vdl::testing::TempHome {
  protected:
    std::vector<std::string> Read(const std::string& name, const std::string& content) {
        const auto path = Temp() / name;
        // The temporary stream closes at the end of this statement, so the content is on disk
        // before ReadUrlFile opens it.
        std::ofstream(path, std::ios::binary) << content;
        std::vector<std::string> got;
        ReadUrlFile(path, [&got](const std::string& a) { got.push_back(a); });
        return got;
    }
};

TEST_F(UrlFileTest, OnlyTheFirstUrlLineOfAShortcutCounts) {
    const std::string shortcut =
        "[InternetShortcut]\r\nurl=http://127.0.0.1/cam\r\nURL=http://127.0.0.2/\r\n";
    EXPECT_EQ(Read("cam.URL", shortcut), (std::vector<std::string>{"http://127.0.0.1/cam"}));
    EXPECT_EQ(Read("cam.url", shortcut).size(), 1u);
    EXPECT_TRUE(Read("cam.txt", shortcut).empty());  // not a shortcut by its name
    // The first URL line decides even when its address is refused: the http line after it is not
    // tried.
    EXPECT_TRUE(Read("ftp.url", "URL=ftp://127.0.0.1/\r\nURL=http://127.0.0.1/\r\n").empty());
    std::vector<std::string> none;
    // A missing file reports no address and does not throw.
    ReadUrlFile(Temp() / "missing.url", [&none](const std::string& a) { none.push_back(a); });
    EXPECT_TRUE(none.empty());
}

TEST_F(UrlFileTest, ReadingStopsAt64Kilobytes) {
    const std::string padding(kMaxUrlFileBytes - 3, ';');
    // The last line ends 29 bytes before the limit, so it is read whole.
    EXPECT_EQ(Read("near.url", padding.substr(0, padding.size() - 40) + "\nURL=http://x\n"),
              (std::vector<std::string>{"http://x"}));
    // Only the line break and "UR" still fit under the limit, so the key is cut off and no address
    // is found.
    EXPECT_TRUE(Read("far.url", padding + "\nURL=http://127.0.0.1/far\n").empty());
}

}  // namespace
}  // namespace vdl::ui
