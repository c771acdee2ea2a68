/*
 * Pins the 770-byte layout of one extra function: two flags and three texts of 256 bytes each,
 * with the last text ending the record.
 */
#include "engine/camera/textrafunctionrec.h"

#include <gtest/gtest.h>

#include "testing/golden.h"

namespace {

using vdl::engine::textrafunctionrec;
using vdl::testing::ImageOf;
using vdl::testing::TextPatch;

TEST(textrafunctionrec, FieldsSitAtTheirOffsets) {
    textrafunctionrec e;
    e.SetEnabled(true);
    e.SetName("Valot");
    e.SetDescription("Valot päälle");
    e.SetOpenInBrowser(true);
    e.SetUrl("cgi-bin/io?out=1");
    // The description has 12 characters but 14 bytes in UTF-8; stored with one byte per character,
    // it takes 12.
    EXPECT_BYTES_EQ(e.bytes, ImageOf(770, {{0, {1}},
                                           TextPatch(1, "Valot"),
                                           TextPatch(257, "Valot p\xE4\xE4lle"),
                                           {513, {1}},
                                           TextPatch(514, "cgi-bin/io?out=1")}));
    EXPECT_EQ(e.Description(), "Valot päälle");
}

}  // namespace
