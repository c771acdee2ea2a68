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

// Each step: key waits from source ('w') or leaves ('l'); then the one to close is checked.
struct CrowdStep {
    char op;
    WaitingLine::Key key;
    const char* source;
    std::optional<WaitingLine::Key> closes;
};

TEST(WaitingLine, CrowdedIsTheLongestWaitingOfTheSourceHoldingMost) {
    const std::vector<std::pair<std::string, std::vector<CrowdStep>>> cases = {
        {"one source: the longest waiting", {{'w', 1, "a", 1}, {'w', 2, "a", 1}}},
        {"the source with most loses its own oldest, not the partner's older one",
         {{'w', 1, "partner", 1}, {'w', 2, "holder", 1}, {'w', 3, "holder", 2},
          {'w', 4, "holder", 2}, {'l', 2, "", 3}}},
        {"as many each: the longest waiting of all",
         {{'w', 1, "a", 1}, {'w', 2, "b", 1}, {'w', 3, "b", 2}, {'w', 4, "a", 1},
          {'l', 1, "", 2}}},
        // Waiting again moves a connection to the back of its own source too.
        {"waiting again", {{'w', 1, "a", 1}, {'w', 2, "a", 1}, {'w', 1, "a", 2}}},
        {"a source whose last one leaves counts no more",
         {{'w', 1, "a", 1}, {'w', 2, "a", 1}, {'w', 3, "b", 1}, {'l', 1, "", 2},
          {'l', 2, "", 3}, {'l', 3, "", std::nullopt}}},
    };
    for (const auto& [name, steps] : cases) {
        SCOPED_TRACE(name);
        WaitingLine line;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const CrowdStep& s = steps[i];
            if (s.op == 'w')
                line.Wait(s.key, s.source);
            else
                line.Leave(s.key);
            EXPECT_EQ(line.Crowded(), s.closes) << "after step " << i;
        }
        line.Clear();
        EXPECT_EQ(line.Crowded(), std::nullopt);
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
