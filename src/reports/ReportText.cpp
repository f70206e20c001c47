/*
 * Formats percents, padding and status lines by plain string work, with no state kept between
 * calls.
 */
#include "reports/ReportText.h"

#include <cmath>
#include <cstdio>

namespace orvane {

// Under the default rounding mode a half goes to the even neighbour: 0.125f is exactly 12.5 and
// gives 12.
int WholePercent(float level) {
  // The product is formed in extended precision, so 0.05f gives 5 and not 4.
  return static_cast<int>(std::nearbyint(static_cast<long double>(level) * 100.0L));
}

std::string PercentText(float level) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%2d%%", WholePercent(level));
  return buf;
}

// Text already at or over the width comes back whole, never cut.
std::string PadLeft(std::string_view text, std::size_t width) {
  std::string s(text);
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  return s;
}

std::string PadRight(std::string_view text, std::size_t width) {
  std::string s(text);
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

std::string WrittenStatus(std::string_view what, std::string_view path) {
  if (path.empty()) return std::string(what) + " copied to the clipboard";
  return std::string(what) + " written to " + std::string(path);
}

}  // namespace orvane
