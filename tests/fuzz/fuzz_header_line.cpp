// ParseHeaderLine on arbitrary text: it keeps the text, and either takes a
// consistent quantile set from it or leaves the old one as it was.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "case/Utils.h"
#include "files/RFiles.h"

using namespace orvane;

namespace {

bool SameSet(const TQuantileSet& a, const TQuantileSet& b) {
  return a.Count == b.Count && a.Levels == b.Levels && a.Mass == b.Mass;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  TCase c;
  fuzz::Require(ParseHeaderLine(c, "* NQ=   3   QU=   5  50  95"), "the default header parses");
  const TQuantileSet old = c.Quantiles;
  const bool ok = ParseHeaderLine(c, text);
  fuzz::Require(c.HeaderLine == text, "the header text is kept");
  const TQuantileSet& q = c.Quantiles;
  if (!ok) {
    fuzz::Require(SameSet(q, old), "a refused header leaves the quantile set");
    return 0;
  }
  fuzz::Require(q.Count >= 1 && q.Count <= MaxQuantiles, "the count is 1..25");
  for (int k = 1; k <= q.Count; ++k) {
    if (k >= 2) fuzz::Require(q.Levels[k] >= q.Levels[k - 1], "levels do not decrease");
    fuzz::Require(q.Levels[k] >= 0.0f && q.Levels[k] <= 1.0f, "levels are probabilities");
  }
  TQuantileSet check = q;
  UpdateMasses(check);
  fuzz::Require(check.Mass == q.Mass, "masses follow the levels");
  // The header the quantile dialog writes for this set is accepted again.
  TCase again;
  fuzz::Require(ParseHeaderLine(again, HeaderLineFor(q)), "the written header parses");
  fuzz::Require(again.Quantiles.Count == q.Count, "with the same count");
  return 0;
}
