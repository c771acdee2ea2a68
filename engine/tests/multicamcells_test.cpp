#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/multicam/cellmatrix.h"
#include "engine/multicam/rotation.h"

namespace {

using namespace vdl::engine;

std::vector<int> Shown(const CellMatrix& cells, int rows, int cols) {
    std::vector<int> out;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) out.push_back(cells[CellIndex(r, c)]);
    return out;
}

TEST(MultiCamCells, CellSizeFollowsTheMarginRule) {
    struct Case {
        int w, h, rows, cols;
        CellSize expected;
    };
    const Case cases[] = {
        {800, 600, 2, 2, {395, 295}},    // 7 - 2 = 5
        {800, 600, 3, 4, {197, 196}},    // 7 - 4 = 3, 7 - 3 = 4
        {800, 600, 6, 6, {131, 98}},     // 7 - 6 = 1 is not above 1: 2
        {1000, 1000, 10, 10, {98, 98}},  // negative margins become 2 as well
        {640, 480, 1, 1, {634, 474}},
        {640, 480, 0, 50, {62, 474}},  // sides out of 1..10 clamp, never divide by 0
        {3, 3, 10, 10, {0, 0}},        // a tiny grid never gives a negative size
    };
    for (const auto& c : cases)
        EXPECT_EQ(MultiCamCellSize(c.w, c.h, c.rows, c.cols), c.expected)
            << c.w << "x" << c.h << " " << c.rows << "x" << c.cols;
}

TEST(MultiCamCells, FillNumbersTheUsedCellsInReadingOrderAndCellCameraChecksTheRange) {
    CellMatrix cells;
    cells.fill(77);
    FillCells(cells, 3, 4);
    EXPECT_EQ(Shown(cells, 3, 4), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(cells[CellIndex(0, 4)], 0);  // beyond the columns: emptied, not left at 77
    EXPECT_EQ(cells[CellIndex(3, 0)], 0);
    // With ten cameras the cells of 11 and 12 show nothing.
    EXPECT_EQ(CellCamera(cells, 2, 1, 10), 10);
    EXPECT_EQ(CellCamera(cells, 2, 2, 10), 0);
    EXPECT_EQ(CellCamera(cells, 2, 3, 10), 0);
    cells[0] = -3;
    EXPECT_EQ(CellCamera(cells, 0, 0, 10), 0);
    EXPECT_EQ(CellCamera(cells, 11, 0, 10), 0);
    EXPECT_EQ(CellCamera(cells, 0, -1, 10), 0);

    FillCells(cells, 50, 0);  // clamped to 10 x 1
    EXPECT_EQ(cells[CellIndex(9, 0)], 10);
    EXPECT_EQ(cells[CellIndex(10, 0)], 0);
}

struct RotationCase {
    const char* what;
    int rows, cols, count;
    std::set<int> enabled;
    std::vector<int> before, after;
};

TEST(MultiCamRotation, TickTable) {
    const RotationCase cases[] = {
        {"six enabled in 2 x 2", 2, 2, 6, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4}, {5, 6, 1, 2}},
        {"only 2 and 5 in 1 x 3", 1, 3, 6, {2, 5}, {1, 3, 5}, {2, 5, 2}},
        {"none enabled", 2, 2, 6, {}, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"no cameras", 1, 2, 0, {}, {1, 2}, {1, 2}},
        {"last cell above the count", 1, 3, 4, {1, 2, 3, 4}, {1, 2, 9}, {1, 2, 3}},
        {"last cell empty", 1, 2, 3, {3}, {1, 0}, {3, 3}},
        {"last cell negative", 1, 2, 3, {1, 2, 3}, {1, -7}, {1, 2}},
    };
    for (const auto& c : cases) {
        CellMatrix cells{};
        for (int i = 0; i < c.cols * c.rows; ++i)
            cells[CellIndex(i / c.cols, i % c.cols)] = c.before[i];
        int calls = 0;
        const CameraEnabled enabled = [&](int n) {
            ++calls;
            return c.enabled.count(n) > 0;
        };
        RotateCells(cells, c.rows, c.cols, c.count, enabled);
        EXPECT_EQ(Shown(cells, c.rows, c.cols), c.after) << c.what;
        // Each search visits each camera at most once, plus the check for any enabled camera.
        EXPECT_LE(calls, c.count * (c.rows * c.cols + 2)) << c.what;
    }
}

TEST(MultiCamRotation, NextCameraEndsAfterOnePass) {
    int calls = 0;
    const CameraEnabled none = [&](int) {
        ++calls;
        return false;
    };
    EXPECT_EQ(NextRotationCamera(3, 6, none), 3);
    EXPECT_LE(calls, 6);
    calls = 0;
    // A start outside 1..count never comes round again: the pass still ends.
    EXPECT_EQ(NextRotationCamera(40, 6, none), 40);
    EXPECT_EQ(NextRotationCamera(-2, 6, none), -2);
    EXPECT_LE(calls, 12);
    EXPECT_EQ(NextRotationCamera(5, 0, none), 5);
    // The only enabled camera comes back to itself.
    EXPECT_EQ(NextRotationCamera(4, 6, [](int n) { return n == 4; }), 4);
}

}  // namespace
