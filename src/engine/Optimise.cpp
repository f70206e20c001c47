// DM optimisation: the candidate significance levels (the distinct calibration
// scores of the experts), the range check of a typed level, and the search
// that keeps the level whose decision maker scores best.
#include "engine/Optimise.h"

#include <algorithm>
#include <vector>

#include "case/Utils.h"
#include "engine/Calibration.h"
#include "engine/Combine.h"
#include "engine/EngineState.h"
#include "engine/Information.h"
#include "engine/LevelSearch.h"
#include "engine/Precision.h"
#include "engine/RunEngine.h"
#include "engine/Weights.h"

namespace orvane {
namespace {

TRunCode WeightsAtLevel(TCase& c, TEngine& eng) {
  return c.Settings.WeightMethod == WeightGlobal ? GlobalWeights(c, eng) : ItemWeights(c, eng);
}

// ExpertScore of the DM at a level being tried: its calibration times its mean
// information over the seed items, which is all the comparison reads.
float DmScoreAtLevel(TCase& c, const TEngine& eng, int dm) {
  const float calibration = CalibrationScore(c, eng, dm);
  const float information = MeanSeedInformation(c, eng, dm);
  return ToFloat(Extended(calibration) * information);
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

// The run's settings and size as the search reads them.
void SearchSettings(const TCase& c, const TEngine& eng, int experts, int items, TSearchData& d) {
  d.Quantiles = &c.Quantiles;
  d.Method = c.Settings.WeightMethod;
  d.Power = c.Settings.CalibrationPower;
  d.ChiSquareNew = c.Settings.ChiSquareNew;
  d.UseMinSeedCount = c.Settings.UseMinSeedCount;
  d.NudgeOn = eng.NudgeOn();
  d.Walked = eng.WalkedSearch;
  d.Candidates = eng.CandidateLevels;
  d.CheckMinSeedCount = c.Settings.MinSeedCount;
  d.Experts = experts;
  d.Items = items;
}

// The experts' calibration information, seed counts and mean informations;
// false when an expert's record is missing.
bool SearchExperts(TCase& c, const TEngine& eng, TSearchData& d) {
  d.EmpiricalInfo.assign(d.Experts + 1, 0.0f);
  d.SeedCount.assign(d.Experts + 1, 0);
  d.MeanInfo.assign(d.Experts + 1, 0.0f);
  for (int e = 1; e <= d.Experts; ++e) {
    if (c.Experts[e] == nullptr) return false;
    d.EmpiricalInfo[e] = EmpiricalRelInfoValue(c, eng, e);
    d.SeedCount[e] = c.Experts[e]->SeedCount;
    d.MeanInfo[e] = MeanInformation(c, eng, e);
  }
  return true;
}

// Item j: its experts' records in the cells and, where the DM has a record of
// it, the item as the DM's score reads it, marking the DM's slot in `mapped`;
// false when a record there is of another item.
bool SearchItem(const TCase& c, int j, TSearchData& d, TSearchData::TCells& cells,
                std::vector<char>& mapped) {
  const TItemRec* item = c.Items[j].get();
  TSearchData::TItem& it = d.Item[j];
  for (int e = 1; e <= d.Experts; ++e) {
    const TAssessRec* a = AssessmentOf(c, e, j);
    // The DM copies a sole expert's record whole, and loses the item where
    // the expert has none.
    if (a == nullptr || a->Item != item) return false;
    const std::size_t at = cells.At(j, e);
    cells.Record[at] = a;
    if (a->Item != nullptr) {
      cells.State[at] =
          static_cast<std::uint8_t>(TSearchData::HasItem | (a->Valid ? TSearchData::IsValid : 0));
      cells.Info[at] = a->RelInfo;
      it.Assessed = true;
    }
  }
  const TAssessRec* dmA = AssessmentOf(c, d.Experts + 1, j);
  if (dmA == nullptr) return true;
  if (dmA->Item != item) return false;
  mapped[(*c.ActiveMap)[j]] = 1;
  it.DmRecord = true;
  it.IsLog = IsLogScale(item->Scale.str());
  it.Read = item->Realization > MissingThreshold;
  it.Seed = IsSeedItem(*item);
  it.Realization = item->Realization;
  it.Ends = InformationEnds(*item, d.NudgeOn);
  it.Low = item->IntrinsicLow;
  it.High = item->IntrinsicHigh;
  return true;
}

// The search's view of a run: what RunEngine has computed before the
// optimisation (ranges, informations, the candidates) and the plans of the
// items the DM's score reads. False when the case's records are laid out in
// a way the search does not follow (a record missing or of another item; the
// DM's records not exactly those of the items): the search is then made
// step by step.
bool SearchDataOfCase(TCase& c, TEngine& eng, TSearchData& d, TSearchData::TCells& cells) {
  const int experts = c.ExpertCount;
  const int dm = experts + 1;
  int items = 0;
  while (items < MaxItems && c.Items[items + 1] != nullptr) ++items;
  if (experts < 1 || items < 1 || c.Experts[dm] == nullptr) return false;
  SearchSettings(c, eng, experts, items, d);
  if (!SearchExperts(c, eng, d)) return false;
  const std::size_t count = items * experts;
  cells.Experts = experts;
  cells.Record.assign(count, nullptr);
  cells.State.assign(count, 0);
  cells.Info.assign(count, 0.0f);
  d.Cells = &cells;
  d.Plan = [&c, &eng](int j) -> const TItemPlan& { return RunPlanOf(c, eng, j); };
  d.Item.assign(items + 1, {});
  std::vector<char> mapped(MaxAssessments + 1, 0);
  for (int j = 1; j <= items; ++j)
    if (!SearchItem(c, j, d, cells, mapped)) return false;
  return DmCountsOnlyRunItems(c, *c.Experts[dm], mapped);
}

TRunCode WeightsAtLevelOf(TCase& c, TEngine& eng, float alpha, Int32 minSeedCount) {
  c.Settings.MinSeedCount = minSeedCount;
  c.Settings.SigLevelInForce = alpha;
  return WeightsAtLevel(c, eng);
}

}  // namespace

bool DmCountsOnlyRunItems(const TCase& c, const TExpertRec& dm, const std::vector<char>& mapped) {
  for (int slot = 1; slot <= MaxAssessments; ++slot) {
    const TAssessRec* a = dm.Assess[slot].get();
    if (a == nullptr) continue;
    if (a->Item == nullptr) return false;
    if (mapped[slot]) {
      if (a->Item->Id.empty()) return false;
      continue;
    }
    if (!(c.ItemFilterOn && a->Item->Filtered)) return false;
  }
  return true;
}

float CandidateCalibration(long double seeds, float power, float info, bool chiSquareNew, int n) {
  const float s = ToFloat(seeds * power * 2 * info);
  return CalibrationTail(chiSquareNew, n, s);
}

std::vector<float> DistinctAscending(std::vector<float> scores) {
  std::sort(scores.begin(), scores.end());
  std::vector<float> out;
  for (std::size_t i = 0; i < scores.size(); ++i) {
    if (i + 1 == scores.size() || scores[i] < scores[i + 1]) out.push_back(scores[i]);
  }
  return out;
}

void BuildCandidateLevels(TCase& c, TEngine& eng) {
  std::vector<float> scores;
  scores.reserve(std::max<int>(c.ExpertCount, 0));
  for (int e = 1; e <= c.ExpertCount; ++e) {
    if (c.Experts[e] == nullptr) continue;
    const float info = EmpiricalRelInfoValue(c, eng, e);
    const long double seeds =
        c.Settings.UseMinSeedCount ? c.Settings.MinSeedCount : c.Experts[e]->SeedCount;
    scores.push_back(CandidateCalibration(seeds, c.Settings.CalibrationPower, info,
                                          c.Settings.ChiSquareNew, c.Quantiles.Count));
  }
  eng.CandidateLevels = DistinctAscending(std::move(scores));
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

TRunCode OptimiseByLevelSearch(TCase& c, TEngine& eng) {
  TSearchData d;
  TSearchData::TCells cells;
  if (!SearchDataOfCase(c, eng, d, cells)) return OptimiseDecisionMaker(c, eng);
  const TSearchOutcome found = SearchLevels(d, [&eng](int done, int total) {
    return eng.Work != nullptr && !eng.Work->Step(done, total, {});
  });
  if (found.Declined) return OptimiseDecisionMaker(c, eng);
  eng.State().LevelScores = found.Scores;
  TRunSettings& s = c.Settings;
  if (found.Code == ErrCancelled) return ErrCancelled;
  if (found.Code != RunOk) {
    // The weights of the failing level, as the step-by-step search leaves them.
    s.BestDmScore = found.BestScore;
    WeightsAtLevelOf(c, eng, found.FailedLevel, found.MinSeedCount);
    return found.Code;
  }
  if (found.Stop.Code != RunOk) {
    eng.SearchStop = found.Stop;
    if (found.Stop.Item >= 1 && found.Stop.Item <= MaxItems && c.Items[found.Stop.Item])
      eng.SearchStop.ItemId = std::string(TrimSpaces(c.Items[found.Stop.Item]->Id.str()));
  }
  const int dm = c.ExpertCount + 1;
  c.Experts[dm]->SeedCount = 0;
  c.Experts[dm]->ValidCount = 0;
  const TRunCode code = WeightsAtLevelOf(c, eng, found.BestLevel, found.MinSeedCount);
  if (code != RunOk) return code;
  CombineDecisionMaker(c, eng);
  // The best score is that of the DM the run keeps.
  UpdateMinSeedCount(c);
  s.BestDmScore = DmScoreAtLevel(c, eng, dm);
  return RunOk;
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
    if (code != RunOk) {
      // A level whose weights fail ends the search, but only the first one
      // (alpha 0, which admits every expert) fails the run: each higher level
      // admits fewer experts and would fail too, so the best level found
      // below this one is kept.
      if (i == 1 || i == m + 1) return code;
      eng.SearchStop = WeightsFailureOf(c, code, alpha);
      i = m;
      continue;
    }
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
