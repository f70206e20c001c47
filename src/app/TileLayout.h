// Window -> Tile: the child windows side by side in the work space, none over
// another. A window never gets less than its minimum size: one whose minimum
// is larger than its share gets its minimum and the others share the rest.
// When even the minimums do not fit, the layout runs past the work space
// (which then scrolls) rather than lay one window over another.
#pragma once

#include <vector>

namespace orvane {

struct TTileSize {
  int Width = 0;
  int Height = 0;
  friend bool operator==(const TTileSize&, const TTileSize&) = default;
};

struct TTileRect {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  int Right() const { return Left + Width; }  // one past the last column
  int Bottom() const { return Top + Height; }
  friend bool operator==(const TTileRect&, const TTileRect&) = default;
};

// Whether two rectangles share a pixel.
bool TilesOverlap(const TTileRect& a, const TTileRect& b);

// `total` split among windows of these minimums: equal shares where the
// minimums allow, a larger minimum taken whole and the rest shared among the
// others; the sizes add up to `total` unless the minimums alone exceed it,
// when each window gets its minimum.
std::vector<int> ShareLength(int total, const std::vector<int>& minimums);

// One rectangle per window, in the order of `minimums`, within a work space of
// `room` from (0, 0). The windows go in order into rows (or columns) of
// nearly equal counts; of all such grids the one chosen fits the room and
// gives the smallest window the most room, the squarer tiles first.
std::vector<TTileRect> TileWindows(TTileSize room, const std::vector<TTileSize>& minimums);

}  // namespace orvane
