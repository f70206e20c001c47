#include "app/TileLayout.h"

#include <algorithm>
#include <cstddef>

namespace orvane {

namespace {

TTileSize Transposed(TTileSize s) { return {s.Height, s.Width}; }
TTileRect Transposed(const TTileRect& r) { return {r.Top, r.Left, r.Height, r.Width}; }

// The windows in `groups` rows, top to bottom, each row's windows side by
// side; the first rows take one window more when the count does not divide.
std::vector<TTileRect> RowsLayout(TTileSize room, const std::vector<TTileSize>& minimums,
                                  std::size_t groups) {
  const std::size_t n = minimums.size();
  std::vector<std::size_t> counts(groups, n / groups);
  for (std::size_t g = 0; g < n % groups; ++g) ++counts[g];
  std::vector<int> rowMinimums;
  std::size_t first = 0;
  for (const std::size_t count : counts) {
    int tallest = 0;
    for (std::size_t k = first; k < first + count; ++k)
      tallest = std::max(tallest, minimums[k].Height);
    rowMinimums.push_back(tallest);
    first += count;
  }
  const std::vector<int> heights = ShareLength(room.Height, rowMinimums);
  std::vector<TTileRect> rects;
  first = 0;
  int top = 0;
  for (std::size_t g = 0; g < groups; ++g) {
    std::vector<int> widthMinimums;
    for (std::size_t k = first; k < first + counts[g]; ++k)
      widthMinimums.push_back(minimums[k].Width);
    int left = 0;
    for (const int width : ShareLength(room.Width, widthMinimums)) {
      rects.push_back({left, top, width, heights[g]});
      left += width;
    }
    top += heights[g];
    first += counts[g];
  }
  return rects;
}

struct TGrade {
  long long Overflow = 0;  // pixels past the room's right and bottom edges
  long long Smallest = 0;  // the shortest side of the least window, in the room's proportions
  long long Sum = 0;       // those sides of all windows added up
};

// A window's shorter side measured against the room: a tile as wide and as
// high as the room's share in both directions counts its full width.
long long ShortSide(const TTileRect& r, TTileSize room) {
  return std::min(static_cast<long long>(r.Width) * std::max(room.Height, 1),
                  static_cast<long long>(r.Height) * std::max(room.Width, 1));
}

TGrade GradeOf(const std::vector<TTileRect>& rects, TTileSize room) {
  TGrade g;
  int right = 0;
  int bottom = 0;
  g.Smallest = -1;
  for (const TTileRect& r : rects) {
    right = std::max(right, r.Right());
    bottom = std::max(bottom, r.Bottom());
    const long long side = ShortSide(r, room);
    g.Smallest = g.Smallest < 0 ? side : std::min(g.Smallest, side);
    g.Sum += side;
  }
  g.Overflow = std::max(0, right - room.Width) + std::max(0, bottom - room.Height);
  return g;
}

bool Better(const TGrade& a, const TGrade& b) {
  if (a.Overflow != b.Overflow) return a.Overflow < b.Overflow;
  if (a.Smallest != b.Smallest) return a.Smallest > b.Smallest;
  return a.Sum > b.Sum;
}

}  // namespace

bool TilesOverlap(const TTileRect& a, const TTileRect& b) {
  return a.Left < b.Right() && b.Left < a.Right() && a.Top < b.Bottom() && b.Top < a.Bottom();
}

std::vector<int> ShareLength(int total, const std::vector<int>& minimums) {
  const std::size_t n = minimums.size();
  std::vector<int> sizes(n, 0);
  std::vector<bool> fixed(n, false);
  // Windows whose minimum exceeds the equal share of what is left take their
  // minimum, until the share suits every window left.
  for (;;) {
    long long left = total;
    std::size_t open = 0;
    for (std::size_t k = 0; k < n; ++k) {
      if (fixed[k])
        left -= sizes[k];
      else
        ++open;
    }
    if (open == 0) return sizes;
    const long long share = std::max(0LL, left) / static_cast<long long>(open);
    bool changed = false;
    for (std::size_t k = 0; k < n; ++k) {
      if (!fixed[k] && minimums[k] > share) {
        fixed[k] = true;
        sizes[k] = minimums[k];
        changed = true;
      }
    }
    if (changed) continue;
    // The pixels that do not divide go one each to the first windows.
    long long rest = std::max(0LL, left) - share * static_cast<long long>(open);
    for (std::size_t k = 0; k < n; ++k) {
      if (fixed[k]) continue;
      sizes[k] = static_cast<int>(share + (rest > 0 ? 1 : 0));
      if (rest > 0) --rest;
    }
    return sizes;
  }
}

std::vector<TTileRect> TileWindows(TTileSize room, const std::vector<TTileSize>& minimums) {
  const std::size_t n = minimums.size();
  if (n == 0) return {};
  std::vector<TTileSize> turned;
  for (const TTileSize& m : minimums) turned.push_back(Transposed(m));
  std::vector<TTileRect> best;
  TGrade bestGrade;
  // Rows first, fewest first: of two equally good grids the one with the
  // windows side by side wins.
  for (const bool columns : {false, true}) {
    for (std::size_t groups = 1; groups <= n; ++groups) {
      std::vector<TTileRect> rects = columns ? RowsLayout(Transposed(room), turned, groups)
                                             : RowsLayout(room, minimums, groups);
      if (columns)
        for (TTileRect& r : rects) r = Transposed(r);
      const TGrade grade = GradeOf(rects, room);
      if (best.empty() || Better(grade, bestGrade)) {
        best = std::move(rects);
        bestGrade = grade;
      }
    }
  }
  return best;
}

}  // namespace orvane
