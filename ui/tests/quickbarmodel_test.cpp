// The quick bar's buttons and its camera list: drops, moves and the registry list.
#include <gtest/gtest.h>

#include "platform/registry.h"
#include "testing/temphome.h"
#include "ui/quickbar/quickbarbuttons.h"
#include "ui/quickbar/quickbarlist.h"

namespace vdl::ui {
namespace {

using vdl::platform::RegistryKey;
using vdl::platform::RegistryRoot;
using Tags = std::vector<int>;

// Appends one button per tag, left to right, so a tag's place in the list is its button's index.
// The hint is built as in HintOf, so it tells which camera a button stands for even after a move.
QuickBarButtons Bar(const Tags& tags) {
    QuickBarButtons b;
    for (int t : tags) b.AppendCameraButton(t, "camera " + std::to_string(t));
    return b;
}
// Handed to the drop calls as the source of a new button's hint.
std::string HintOf(int n) { return "camera " + std::to_string(n); }

// A move takes the button out and puts it back so that it ends at index `to`; those between close
// up by one. From 0 to 3, {1, 2, 3, 4} becomes {2, 3, 4, 1}. An index outside the bar, such as 9
// or -1, leaves the order as it was.
TEST(QuickBarButtonsTest, MovesShiftWhatTheButtonsStandFor) {
    struct Case {
        Tags before;
        int from, to;
        Tags after;
    } cases[] = {
        {{1, 2, 3, 4}, 0, 3, {2, 3, 4, 1}}, {{1, 2, 3, 4}, 3, 0, {4, 1, 2, 3}},
        {{1, 2, 3, 4}, 1, 2, {1, 3, 2, 4}}, {{1, 2, 3, 4}, 2, 2, {1, 2, 3, 4}},
        {{1, 2, 3, 4}, 0, 9, {1, 2, 3, 4}}, {{1, 2, 3, 4}, -1, 2, {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        auto b = Bar(c.before);
        b.MoveButton(c.from, c.to);
        EXPECT_EQ(b.Tags(), c.after) << c.from << "->" << c.to;
    }
    auto b = Bar({7, 8});
    b.MoveButton(0, 1);
    EXPECT_EQ(b.At(1).hint, "camera 7");  // the hint travels with its camera
}

// A camera dropped on a button lands right after it. Several go in one by one at that same place,
// so the later ones end up nearer the target: {2, 5} on the first of {1, 3, 4} gives 1, 5, 2, 3,
// 4. On the empty part they are appended in the order given. A camera already on the bar gets a
// second button.
TEST(QuickBarButtonsTest, DropsLandWhereTheBarPutsThem) {
    struct Case {
        const char* what;
        Tags before;
        Tags cameras;
        int target;  // -1: the empty part of the bar
        Tags after;
    } cases[] = {
        {"one camera on the second of three", {1, 2, 3}, {9}, 1, {1, 2, 9, 3}},
        {"marked 2 and 5 on the first", {1, 3, 4}, {2, 5}, 0, {1, 5, 2, 3, 4}},
        {"one camera on the last", {1, 3}, {9}, 1, {1, 3, 9}},
        {"a camera on the empty part", {1, 3}, {9}, -1, {1, 3, 9}},
        {"marked on the empty part, ascending", {1}, {2, 5}, -1, {1, 2, 5}},
        {"a camera already on the bar", {1, 2}, {1}, -1, {1, 2, 1}},
        {"onto an empty bar", {}, {4}, -1, {4}},
    };
    for (const auto& c : cases) {
        auto b = Bar(c.before);
        if (c.target < 0)
            b.DropCamerasOnBar(c.cameras, HintOf);
        else
            b.DropCamerasOnButton(c.cameras, c.target, HintOf);
        EXPECT_EQ(b.Tags(), c.after) << c.what;
    }
}

// In both directions the dragged button ends at the target's index: 0 onto 2 puts tag 1 at index
// 2, and 3 onto 1 puts tag 4 at index 1.
TEST(QuickBarButtonsTest, ButtonDropsMoveAndRemovesClose) {
    struct Case {
        const char* what;
        int source, target;  // target -1: the empty part of the bar
        Tags after;
    } cases[] = {
        {"right: after the target", 0, 2, {2, 3, 1, 4}},
        {"left: before the target", 3, 1, {1, 4, 2, 3}},
        {"on itself: nothing", 2, 2, {1, 2, 3, 4}},
        {"the last on the bar: nothing", 3, -1, {1, 2, 3, 4}},
        {"the first on the bar: last", 0, -1, {2, 3, 4, 1}},
    };
    for (const auto& c : cases) {
        auto b = Bar({1, 2, 3, 4});
        if (c.target < 0)
            b.DropButtonOnBar(c.source);
        else
            b.DropButtonOnButton(c.source, c.target);
        EXPECT_EQ(b.Tags(), c.after) << c.what;
    }
    auto b = Bar({1, 2, 3, 4});
    b.RemoveButton(1);
    EXPECT_EQ(b.Tags(), (Tags{1, 3, 4}));
    // Three buttons are left, so index 7 names none and nothing is removed.
    b.RemoveButton(7);
    EXPECT_EQ(b.Tags(), (Tags{1, 3, 4}));
}

class QuickBarListTest : public vdl::testing::TempHome {
  protected:
    // Opened with true so that the tests can write where no key exists yet.
    RegistryKey Key() { return RegistryKey(RegistryRoot::User, kQuickBarListKey, true); }
};

TEST_F(QuickBarListTest, LoadingStopsAtTheFirstGapOrUnreadableValue) {
    // Has to run before Key(), which brings the key into being.
    EXPECT_TRUE(LoadQuickBarNames(RegistryRoot::User).empty());  // no key at all
    auto k = Key();
    k.WriteString("0", "Piha");
    k.WriteString("1", "Ovi");
    k.WriteString("3", "Halli");  // after the gap: never read
    EXPECT_EQ(LoadQuickBarNames(RegistryRoot::User),
              (std::vector<std::string>{"Piha", "Ovi"}));
    const std::uint8_t bytes[] = {1, 2};
    k.WriteBinary("1", bytes);  // not a string: the list ends before it
    EXPECT_EQ(LoadQuickBarNames(RegistryRoot::User), (std::vector<std::string>{"Piha"}));
}

TEST_F(QuickBarListTest, SavingWritesWithoutGapsAndDeletesTheRest) {
    auto k = Key();
    // Six old values against two new names: 2 to 5 must be deleted, or a later load would read on
    // into them.
    for (int i = 0; i < 6; ++i) k.WriteString(std::to_string(i), "old");
    k.WriteString("other", "kept");
    // The empty entry takes no number, so "Ovi", third in the list, is stored as "1".
    ASSERT_TRUE(SaveQuickBarNames(RegistryRoot::User,
                                  {std::string("Piha"), std::nullopt, std::string("Ovi")}));
    EXPECT_EQ(k.ValueNames(), (std::vector<std::string>{"0", "1", "other"}));
    EXPECT_EQ(k.ReadString("0"), "Piha");
    EXPECT_EQ(k.ReadString("1"), "Ovi");
    EXPECT_EQ(LoadQuickBarNames(RegistryRoot::User), (std::vector<std::string>{"Piha", "Ovi"}));

    // An empty list removes the numbered values but still spares "other".
    ASSERT_TRUE(SaveQuickBarNames(RegistryRoot::User, {}));
    EXPECT_EQ(k.ValueNames(), (std::vector<std::string>{"other"}));
}

TEST_F(QuickBarListTest, ClearingEmptiesTheKeyAndLeavesItThere) {
    auto k = Key();
    k.WriteString("0", "Piha");
    // Far beyond a gap, so clearing can't stop at the first missing number as loading does.
    k.WriteString("300", "x");
    ClearQuickBarList(RegistryRoot::User);
    // Checked before Key() is called again, since that call could itself create the key.
    EXPECT_TRUE(vdl::platform::KeyExists(RegistryRoot::User, kQuickBarListKey));
    EXPECT_TRUE(Key().ValueNames().empty());
}

}  // namespace
}  // namespace vdl::ui
