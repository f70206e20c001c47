// Window -> Tile's layout: shares of a length that honour each window's
// minimum, and grids in which no window covers another, none is smaller than
// its minimum, and a room that holds the minimums is filled exactly.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app/TileLayout.h"

namespace orvane {
namespace {

TEST(TileLayout, ShareLengthGivesLargeMinimumsTheirsAndSplitsTheRest) {
  const struct {
    const char* name;
    int total;
    std::vector<int> minimums, expected;
  } rows[] = {
      {"equal shares, the odd pixels first", 100, {0, 0, 0}, {34, 33, 33}},
      {"small minimums change nothing", 90, {20, 30, 10}, {30, 30, 30}},
      {"one large minimum, the others share the rest", 100, {60, 0, 0}, {60, 20, 20}},
      // 45 exceeds the share of 33; then 30 exceeds the share of 27 left.
      {"a minimum that only the second round shows", 100, {45, 30, 0}, {45, 30, 25}},
      {"minimums past the total: each its minimum", 100, {70, 50}, {70, 50}},
      {"one window takes the whole length", 640, {500}, {640}},
      {"no windows", 100, {}, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ShareLength(row.total, row.minimums), row.expected);
  }
}

TEST(TileLayout, EqualWindowsMakeTheGridOfTheirCount) {
  const struct {
    const char* name;
    int count;
    std::vector<TTileRect> expected;
  } rows[] = {
      {"one fills the room", 1, {{0, 0, 1000, 800}}},
      {"two side by side", 2, {{0, 0, 500, 800}, {500, 0, 500, 800}}},
      {"three: two above, one below",
       3,
       {{0, 0, 500, 400}, {500, 0, 500, 400}, {0, 400, 1000, 400}}},
      {"four in two rows",
       4,
       {{0, 0, 500, 400}, {500, 0, 500, 400}, {0, 400, 500, 400}, {500, 400, 500, 400}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<TTileSize> minimums(row.count, TTileSize{100, 80});
    EXPECT_EQ(TileWindows({1000, 800}, minimums), row.expected);
  }
}

// The shape of the work space with the run window on a 1280 x 1024 screen:
// the run window needs more than half the height, so it and the window that
// shares its column take what they need and the other column splits evenly.
TEST(TileLayout, ATallWindowGetsItsMinimumAndTheOthersShareTheRest) {
  const TTileSize room{1100, 790};
  const std::vector<TTileSize> minimums = {{120, 90}, {120, 90}, {575, 556}, {120, 90}};
  const std::vector<TTileRect> r = TileWindows(room, minimums);
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[2], (TTileRect{525, 0, 575, 556}));
  EXPECT_EQ(r[3], (TTileRect{525, 556, 575, 234}));
  EXPECT_EQ(r[0], (TTileRect{0, 0, 525, 395}));
  EXPECT_EQ(r[1], (TTileRect{0, 395, 525, 395}));
}

std::string Describe(TTileSize room, const std::vector<TTileSize>& minimums) {
  std::string s = "room " + std::to_string(room.Width) + "x" + std::to_string(room.Height) + ":";
  for (const TTileSize& m : minimums)
    s += " " + std::to_string(m.Width) + "x" + std::to_string(m.Height);
  return s;
}

// Over random rooms and minimums, small rooms among them: no window covers
// another or is smaller than its minimum, and where the minimums fit in the
// room the windows fill it to the pixel without leaving it.
TEST(TileLayout, NoWindowCoversAnotherOrShrinksBelowItsMinimum) {
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> count(1, 9), side(0, 700), roomSide(200, 1600);
  int fitted = 0;
  for (int round = 0; round < 2000; ++round) {
    const TTileSize room{roomSide(random), roomSide(random)};
    std::vector<TTileSize> minimums(count(random));
    for (TTileSize& m : minimums) m = {side(random) / 2, side(random) / 3};
    SCOPED_TRACE(Describe(room, minimums));
    const std::vector<TTileRect> r = TileWindows(room, minimums);
    ASSERT_EQ(r.size(), minimums.size());
    long long area = 0;
    bool inside = true;
    for (std::size_t a = 0; a < r.size(); ++a) {
      ASSERT_GE(r[a].Width, minimums[a].Width);
      ASSERT_GE(r[a].Height, minimums[a].Height);
      ASSERT_GE(r[a].Left, 0);
      ASSERT_GE(r[a].Top, 0);
      for (std::size_t b = a + 1; b < r.size(); ++b)
        ASSERT_FALSE(TilesOverlap(r[a], r[b])) << a << " and " << b;
      area += static_cast<long long>(r[a].Width) * r[a].Height;
      inside = inside && r[a].Right() <= room.Width && r[a].Bottom() <= room.Height;
    }
    // Side by side, one window per row, always fits when the minimums do.
    int widest = 0;
    int heights = 0;
    for (const TTileSize& m : minimums) {
      widest = std::max(widest, m.Width);
      heights += m.Height;
    }
    if (widest <= room.Width && heights <= room.Height) {
      ++fitted;
      EXPECT_TRUE(inside);
      EXPECT_EQ(area, static_cast<long long>(room.Width) * room.Height);
    }
  }
  EXPECT_GT(fitted, 200);  // the filling was checked often
}

TEST(TileLayout, TilesOverlapOnlyWhenTheyShareAPixel) {
  const TTileRect a{0, 0, 100, 50};
  EXPECT_FALSE(TilesOverlap(a, {100, 0, 10, 50}));  // touching at the right edge
  EXPECT_FALSE(TilesOverlap(a, {0, 50, 100, 10}));  // touching at the bottom
  EXPECT_TRUE(TilesOverlap(a, {99, 49, 10, 10}));
  EXPECT_TRUE(TilesOverlap(a, {10, 10, 5, 5}));  // inside
}

}  // namespace
}  // namespace orvane
