#include "engine/helpers/commandtemplate.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/error.h"

namespace {

using vdl::engine::CutChars;
using vdl::engine::ExpandCommandTemplate;
using vdl::engine::TwoDigitText;

struct TemplateCase {
    std::string templ;
    int first, second;
    std::string name, want;
};

TEST(ExpandCommandTemplate, ReplacesEachPlaceholder) {
    const std::vector<TemplateCase> cases = {
        {"cam!/x#", 0, 5, "", "cam5/x261"},  // "!" falls back to second when first is 0
        {"!", 3, 5, "", "3"},
        {"#", 0, -256, "", "0"},
        {"%", 0, 0, "Etuovi", "Etuovi"},
        {"*", 2, 9, "", "9"},
        {"`", 3, 0, "", "2"},
        {"`", 0, 0, "", "-1"},
        {"|", 0, 5, "", "41"},
        {"~", 0, 1, "", "0"},
        {"~", 0, 10, "", "9"},
        {"~", 0, 16, "", "F"},
        {"~", 0, 0, "", "0"},
        {"~", 0, -4, "", "0"},
        {"a~b", 0, 17, "", "ab"},
        {"preset=!&name=%", 4, 0, "Ovi 1", "preset=4&name=Ovi%201"},
        {"a b  c", 0, 0, "", "a%20b%20%20c"},
        {"plain/path.jpg", 1, 2, "x", "plain/path.jpg"},
        {"", 1, 2, "x", ""},
        {"|", 0, 2147483647, "", "4294967325"},  // no overflow for any stored number
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpandCommandTemplate(c.templ, c.first, c.second, c.name), c.want)
            << c.templ << " " << c.first << " " << c.second;
}

TEST(TwoDigitText, PadsOneDigitAndRefusesAbove99) {
    EXPECT_EQ(TwoDigitText(0), "00");
    EXPECT_EQ(TwoDigitText(7), "07");
    EXPECT_EQ(TwoDigitText(42), "42");
    EXPECT_EQ(TwoDigitText(99), "99");
    try {
        TwoDigitText(100);
        ADD_FAILURE() << "no error for 100";
    } catch (const vdl::platform::VdlError& e) {
        EXPECT_STREQ(e.what(), "Twostring out of range");
    }
}

TEST(CutChars, CountsCharactersNotBytes) {
    EXPECT_EQ(CutChars("äöå", 2), "äö");
    EXPECT_EQ(CutChars("abc", 5), "abc");
    EXPECT_EQ(CutChars("abc", 0), "");
}

}  // namespace
