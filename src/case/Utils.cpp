// Small operations on the case: identifiers, scale words, missing-value tests,
// quantile masses, scale and user-weight commands, the run-state reset and the
// tolerant comparisons of reals.
#include "case/Utils.h"

#include <algorithm>
#include <cmath>

namespace orvane {

namespace {

char UpperAscii(char ch) {
  return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (UpperAscii(a[k]) != UpperAscii(b[k])) return false;
  }
  return true;
}

}  // namespace

std::string_view TrimSpaces(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool SameId(std::string_view a, std::string_view b) {
  return !a.empty() && EqualsIgnoringCase(a, b);
}

bool IsLogScale(std::string_view word) { return EqualsIgnoringCase(word, ScaleWords[ScaleLog]); }

std::string NormaliseScale(std::string_view word) {
  if (word.empty()) return {};
  if (EqualsIgnoringCase(word, ScaleWords[ScaleLog]) ||
      EqualsIgnoringCase(word, ScaleWords[ScaleUni])) {
    return std::string(word);
  }
  return ScaleWords[DefaultScale];
}

void UpdateMasses(TQuantileSet& q) {
  q.Mass.fill(0.0f);
  const int n = q.Count;
  if (n < 1 || n > MaxQuantiles) return;
  q.Mass[1] = q.Levels[1];
  for (int k = 2; k <= n; ++k) {
    q.Mass[k] = static_cast<float>(static_cast<long double>(q.Levels[k]) - q.Levels[k - 1]);
  }
  q.Mass[n + 1] = static_cast<float>(1.0L - q.Levels[n]);
}

void SetAllScales(TCase& c, int index) {
  if (index != ScaleLog && index != ScaleUni) return;
  for (int i = 1; i <= MaxItems; ++i) {
    if (c.Items[i]) c.Items[i]->Scale = ScaleWords[index];
  }
  c.FileData.Files[FileAssessments].Modified = true;
  c.FileData.Files[FileRealisations].Modified = true;
}

void ClearUserWeights(TCase& c) {
  const int n = std::min<int>(c.ExpertCount, MaxExpertSlots);
  for (int e = 1; e <= n; ++e) {
    if (!c.Experts[e]) continue;
    c.Experts[e]->UserWeight = MissingThreshold;
    c.Experts[e]->UnnormWeight = MissingThreshold;
  }
}

void ResetRunState(TCase& c) {
  // Only the fields with a new-case value are reset; the values set by runs
  // and by the check stay until the next run or check overwrites them.
  const TRunSettings fresh;
  TRunSettings& s = c.Settings;
  s.WeightMethod = fresh.WeightMethod;
  s.CalibrationPower = fresh.CalibrationPower;
  s.IntrinsicRange = fresh.IntrinsicRange;
  s.SignificanceLevel = fresh.SignificanceLevel;
  s.SigLevelLow = fresh.SigLevelLow;
  s.SigLevelHigh = fresh.SigLevelHigh;
  s.DmOptimisation = fresh.DmOptimisation;
  s.Discrepancy = fresh.Discrepancy;
  s.BayesianUpdates = fresh.BayesianUpdates;
  s.RobustnessOnExperts = fresh.RobustnessOnExperts;
  s.ChiSquareNew = fresh.ChiSquareNew;
  s.InfoNew = fresh.InfoNew;
  s.UseMinSeedCount = fresh.UseMinSeedCount;
  s.RobustnessDone = fresh.RobustnessDone;
  c.ExpertCount = 0;
  c.DmCounter = 0;
  c.ItemFilterOn = true;
  c.ExpertFilterOn = true;
  // The mode ends with the reset: the experts get their own answers back.
  RestoreSnapshot(c);
}

}  // namespace orvane
