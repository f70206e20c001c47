/*
 * Formats expert weights as fixed-width text lines and writes them to a file. Both text builders
 * share AppendWeightLine, so a case and a plain vector give the same layout.
 */
#include "files/WeightsFile.h"

#include <charconv>

namespace orvane {
namespace {

void AppendWeightLine(std::string& out, int e, float weight) {
  // The largest float needs 39 digits, a point, 10 decimals and a sign, 51 characters, so 64
  // suffice.
  char number[64];
  auto [end, ec] = std::to_chars(number, number + sizeof number, static_cast<double>(weight),
                                 std::chars_format::fixed, 10);
  const std::string value(number, ec == std::errc() ? end : number);
  std::string index = std::to_string(e);
  if (index.size() < 2) index.insert(0, 2 - index.size(), ' ');
  out += index;
  out += ": ";
  if (value.size() < 14) out.append(14 - value.size(), ' ');
  out += value;
  out += "\r\n";
}

}  // namespace

std::string WeightsFileText(const std::vector<float>& weights) {
  std::string out;
  // Element 0 is unused; a vector of size 0 or 1 gives empty text.
  for (std::size_t e = 1; e < weights.size(); ++e)
    AppendWeightLine(out, static_cast<int>(e), weights[e]);
  return out;
}

std::string WeightsFileText(const TCase& c) {
  std::string out;
  // A null expert still gets a line, with weight 0.
  for (int e = 1; e <= c.ExpertCount; ++e)
    AppendWeightLine(out, e, c.Experts[e] != nullptr ? c.Experts[e]->UnnormWeight : 0.0f);
  return out;
}

TWriteResult WriteWeightsFile(const std::string& path, const std::vector<float>& weights,
                              TReplace replace) {
  return ReplaceFileContents(path, WeightsFileText(weights), replace);
}

}  // namespace orvane
