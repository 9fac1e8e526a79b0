#include "mode/GameAimLog.h"

#include <gtest/gtest.h>

namespace {

constexpr PxUint32 N = GAME_AIM_NONE;

// A grid from rows of characters: '.' no object, a digit the object of that ID.
std::vector<PxUint32> Grid(const std::vector<std::string>& rows)
{
    std::vector<PxUint32> hits;
    for (const std::string& row : rows)
        for (char c : row) hits.push_back(c == '.' ? N : PxUint32(c - '0'));
    return hits;
}

}  // namespace

TEST(GameAimPick, OnePointPerObjectInIdOrderAtItsMiddle)
{
    const std::vector<std::string> rows = {
        "......",
        ".777..",
        ".777.3",
        ".777.3",
    };
    const auto points = GameAimPick(Grid(rows), 6, 4, 20);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].id, 3u);
    EXPECT_EQ(points[0].x, 5 * 20 + 10);
    EXPECT_EQ(points[1].id, 7u);   // the middle cell of the block
    EXPECT_EQ(points[1].x, 2 * 20 + 10);
    EXPECT_EQ(points[1].y, 2 * 20 + 10);
}

TEST(GameAimPick, APointThatHitsWhenTheMiddleFallsOutsideTheShape)
{
    // An L: its middle lies on a cell of nothing; the point given must hit.
    const std::vector<std::string> rows = {
        "5....",
        "5....",
        "5....",
        "55555",
    };
    const std::vector<PxUint32> hits = Grid(rows);
    const auto points = GameAimPick(hits, 5, 4, 10);
    ASSERT_EQ(points.size(), 1u);
    const PxSint32 col = (points[0].x - 5) / 10, row = (points[0].y - 5) / 10;
    EXPECT_EQ(hits[size_t(row * 5 + col)], 5u) << points[0].x << "," << points[0].y;
}

TEST(GameAimPick, NothingHitGivesNoPointsAndABareLine)
{
    const auto points = GameAimPick(std::vector<PxUint32>(12, N), 4, 3, 16);
    EXPECT_TRUE(points.empty());
    EXPECT_EQ(GameAimLine(points), "aims");
}

TEST(GameAimLine, EachPointAsIdColonXComma)
{
    EXPECT_EQ(GameAimLine({{40, 166, 190}, {1000, 0, 7}}), "aims 40:166,190 1000:0,7");
}
