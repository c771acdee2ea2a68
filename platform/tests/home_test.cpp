#include "platform/home.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "testing/temphome.h"

namespace {

namespace fs = std::filesystem;
using namespace vdl::platform;

void Touch(const fs::path& p) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "x";
}

// The programs' folder is <tree>/usr/bin; the places a file may lie in, relative to <tree>.
struct Layout {
    const char* what;
    std::vector<std::string> present;
    std::string data;    // what FindDataFile("userman.pdf") gives, relative to <tree>; "" none
    std::string helper;  // what HelperProgram("vdlmread") gives, relative to <tree>
};

TEST(InstalledFiles, BesideTheProgramFirstThenTheInstalledFolders) {
    const std::vector<Layout> layouts = {
        {"build tree: both beside the program",
         {"usr/bin/userman.pdf", "usr/bin/vdlmread"},
         "usr/bin/userman.pdf",
         "usr/bin/vdlmread"},
        {"installed",
         {"usr/share/vardolin/userman.pdf", "usr/libexec/vardolin/vdlmread"},
         "usr/share/vardolin/userman.pdf",
         "usr/libexec/vardolin/vdlmread"},
        {"both: beside wins",
         {"usr/bin/userman.pdf", "usr/share/vardolin/userman.pdf", "usr/bin/vdlmread",
          "usr/libexec/vardolin/vdlmread"},
         "usr/bin/userman.pdf",
         "usr/bin/vdlmread"},
        // A data file is not looked for among the helpers, nor a helper among the data.
        {"each in the other's folder",
         {"usr/libexec/vardolin/userman.pdf", "usr/share/vardolin/vdlmread"},
         "",
         "usr/bin/vdlmread"},
        // A folder of the name is no file.
        {"folders of the names",
         {"usr/bin/userman.pdf/x", "usr/libexec/vardolin/vdlmread/x"},
         "",
         "usr/bin/vdlmread"},
        {"nothing", {}, "", "usr/bin/vdlmread"},
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.what);
        vdl::testing::TempDir tree;
        const fs::path root = tree.path();
        fs::create_directories(root / "usr/bin");
        for (const std::string& p : l.present) Touch(root / p);
        const fs::path bin = root / "usr/bin";
        EXPECT_EQ(FindDataFile(bin, "userman.pdf"), l.data.empty() ? fs::path() : root / l.data);
        EXPECT_EQ(HelperProgram(bin, "vdlmread"), root / l.helper);
    }
}

}  // namespace
