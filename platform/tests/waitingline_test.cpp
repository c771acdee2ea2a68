#include "platform/net/waitingline.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using vdl::platform::WaitingLine;

// Each step: 'w' key waits (again), 'l' key leaves; then the line's front is checked.
struct LineStep {
    char op;
    WaitingLine::Key key;
    std::optional<WaitingLine::Key> front;
};

TEST(WaitingLine, FrontIsTheConnectionThatHasWaitedLongest) {
    const std::vector<std::pair<std::string, std::vector<LineStep>>> cases = {
        {"empty after the last leaves", {{'w', 1, 1}, {'l', 1, std::nullopt}}},
        {"arrival order", {{'w', 1, 1}, {'w', 2, 1}, {'w', 3, 1}, {'l', 1, 2}, {'l', 2, 3}}},
        // A connection being served is out of the line; when its reply is done it waits anew,
        // behind the ones that waited meanwhile.
        {"served, then back at the end",
         {{'w', 1, 1}, {'w', 2, 1}, {'l', 1, 2}, {'w', 1, 2}, {'l', 2, 1}}},
        // Waiting again without leaving moves it back too (a whole request and its reply
        // done in one step).
        {"waits again", {{'w', 1, 1}, {'w', 2, 1}, {'w', 1, 2}, {'w', 2, 1}}},
        {"leaving an unknown key changes nothing", {{'w', 7, 7}, {'l', 9, 7}, {'l', 7, {}}}},
    };
    for (const auto& [name, steps] : cases) {
        SCOPED_TRACE(name);
        WaitingLine line;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const LineStep& s = steps[i];
            if (s.op == 'w')
                line.Wait(s.key);
            else
                line.Leave(s.key);
            EXPECT_EQ(line.Longest(), s.front) << "after step " << i;
        }
    }
}

TEST(WaitingLine, SizeAndWaitingFollowTheKeys) {
    WaitingLine line;
    for (WaitingLine::Key k = 1; k <= 300; ++k) line.Wait(k);
    line.Wait(5);  // no second entry
    EXPECT_EQ(line.Size(), 300u);
    EXPECT_TRUE(line.Waiting(5));
    line.Leave(5);
    EXPECT_FALSE(line.Waiting(5));
    EXPECT_EQ(line.Longest(), 1u);
    line.Clear();
    EXPECT_EQ(line.Size(), 0u);
    EXPECT_EQ(line.Longest(), std::nullopt);
}

}  // namespace
