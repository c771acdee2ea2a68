#include "engine/helpers/pathtext.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/temphome.h"

namespace {

using namespace vdl::engine;

TEST(PathText, JoinPathPutsExactlyOneSeparator) {
    struct Case {
        const char* folder;
        const char* name;
        const char* want;
    };
    const Case cases[] = {
        {"/a/", "b", "/a/b"},
        {"/a", "b", "/a/b"},
        {"/", "b", "/b"},
        {"", "b", "b"},  // an empty folder never turns a relative name into one at the root
        {"rel", "b.txt", "rel/b.txt"},
        {"/a/", "", "/a/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JoinPath(c.folder, c.name), c.want) << c.folder << " + " << c.name;
}

class ProgramFolderSlashTest : public vdl::testing::TempHome {};

TEST_F(ProgramFolderSlashTest, EndsInExactlyOneSeparator) {
    const std::string home = Home().string();
    EXPECT_EQ(ProgramFolderSlash(), home + "/");
    setenv("VARDOLIN_HOME", (home + "//").c_str(), 1);
    EXPECT_EQ(ProgramFolderSlash(), home + "/");
}

TEST(PathText, CapitalizeFirstUpperCasesOneWholeCharacter) {
    struct Case {
        std::string in, want;
    };
    const Case cases[] = {
        {"", ""},
        {"abc def", "Abc def"},
        {"Abc", "Abc"},
        {"äiti", "Äiti"},
        {"öljy", "Öljy"},
        {"åland", "Åland"},
        {"ä", "Ä"},
        {"1abc", "1abc"},
        {"\xFF"
         "abc",
         "\xFF"
         "abc"},           // not UTF-8: left alone rather than mangled
        {"\xC3", "\xC3"},  // a cut sequence
    };
    for (const auto& c : cases) EXPECT_EQ(CapitalizeFirst(c.in), c.want) << c.in;
}

TEST(PathText, Base64TextEncodesTheWindows1252Bytes) {
    struct Case {
        const char* in;
        const char* want;
    };
    const Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"user:pass", "dXNlcjpwYXNz"},
        {"Aladdin:open sesame", "QWxhZGRpbjpvcGVuIHNlc2FtZQ=="},
        {"ä", "5A=="},    // 0xE4, one byte as cameras and mail servers have always received it
        {"€", "gA=="},    // 0x80
        {"pää", "cOTk"},  // 70 E4 E4
        {"\xE2\x86\x92", "Pw=="},  // a character Windows-1252 has not: "?"
    };
    for (const auto& c : cases) EXPECT_EQ(Base64Text(c.in), c.want) << c.in;
    EXPECT_EQ(Base64Bytes(std::string("\x00\xFF\xFE", 3)), "AP/+");
}

}  // namespace
