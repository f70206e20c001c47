// DM optimisation: the candidate significance levels (the distinct calibration
// scores of the experts), the range check of a typed level, and the search
// that keeps the level whose decision maker scores best.
#include <algorithm>
#include <vector>

#include "engine/EngineState.h"
#include "engine/RunCalc.h"

namespace orvane {
namespace {

float ToFloat(long double x) { return static_cast<float>(x); }

bool UsesLevels(Int16 method) { return method == WeightGlobal || method == WeightItem; }

TRunCode WeightsAtLevel(TCase& c, TEngine& eng) {
  return c.Settings.WeightMethod == WeightGlobal ? GlobalWeights(c, eng) : ItemWeights(c, eng);
}

// ExpertScore of the DM at a level being tried: its calibration times its mean
// information over the seed items, which is all the comparison reads.
float DmScoreAtLevel(TCase& c, const TEngine& eng, int dm) {
  const float calibration = CalibrationScore(c, eng, dm);
  const float information = MeanSeedInformation(c, eng, dm);
  return ToFloat(static_cast<long double>(calibration) * information);
}

// While a level is tried, the combination fills only the DM assessments that
// its score reads; the flag goes down again however the pass ends.
class TScoreItemsOnly {
 public:
  TScoreItemsOnly(TEngineState& st, bool on) : st_(st) { st_.ScoreItemsOnly = on; }
  ~TScoreItemsOnly() { st_.ScoreItemsOnly = false; }
  TScoreItemsOnly(const TScoreItemsOnly&) = delete;
  TScoreItemsOnly& operator=(const TScoreItemsOnly&) = delete;

 private:
  TEngineState& st_;
};

}  // namespace

void BuildCandidateLevels(TCase& c, TEngine& eng) {
  std::vector<float> scores;
  scores.reserve(c.ExpertCount);
  for (int e = 1; e <= c.ExpertCount; ++e) {
    if (c.Experts[e] == nullptr) continue;
    const float info = EmpiricalRelInfoValue(c, eng, e);
    const long double seeds =
        c.Settings.UseMinSeedCount ? c.Settings.MinSeedCount : c.Experts[e]->SeedCount;
    const float s = ToFloat(seeds * c.Settings.CalibrationPower * 2 * info);
    scores.push_back(CalibrationTail(c, c.Quantiles.Count, s));
  }
  std::sort(scores.begin(), scores.end());
  eng.CandidateLevels.clear();
  for (std::size_t i = 0; i < scores.size(); ++i) {
    if (i + 1 == scores.size() || scores[i] < scores[i + 1])
      eng.CandidateLevels.push_back(scores[i]);
  }
}

bool LevelInRange(TCase& c, TEngine& eng, bool rebuild) {
  TRunSettings& s = c.Settings;
  if (s.DmOptimisation) return true;
  if (!UsesLevels(s.WeightMethod)) return true;
  if (rebuild) BuildCandidateLevels(c, eng);
  s.SigLevelInForce = 0.03f;
  s.SigLevelLow = 0.0f;
  s.SigLevelHigh = eng.CandidateLevels.empty() ? 0.0f : eng.CandidateLevels.back();
  return s.SigLevelLow <= s.SignificanceLevel && s.SignificanceLevel <= s.SigLevelHigh;
}

TRunCode OptimiseDecisionMaker(TCase& c, TEngine& eng) {
  TRunSettings& s = c.Settings;
  const int m = eng.CandidateCount();
  const int dm = c.ExpertCount + 1;
  float bestLevel = 0.0f;
  for (int i = 1; i <= m + 1; ++i) {
    if (eng.Work != nullptr && !eng.Work->Step(i - 1, m + 1, {})) return ErrCancelled;
    float alpha;
    if (i == m + 1) {
      c.Experts[dm]->SeedCount = 0;
      c.Experts[dm]->ValidCount = 0;
      alpha = bestLevel;
    } else {
      // c1 itself is never tried: 0 admits the same experts.
      alpha = i == 1 ? 0.0f : eng.CandidateLevels[i - 1];
    }
    s.SigLevelInForce = alpha;
    const TRunCode code = WeightsAtLevel(c, eng);
    if (code != RunOk) return code;
    {
      TScoreItemsOnly only(eng.State(), i <= m);
      CombineDecisionMaker(c, eng);
    }
    if (i <= m) {
      UpdateMinSeedCount(c);
      const float x = DmScoreAtLevel(c, eng, dm);
      if (i == 1 || x > s.BestDmScore) {
        s.BestDmScore = x;
        bestLevel = alpha;
      }
    }
  }
  return RunOk;
}

}  // namespace orvane
