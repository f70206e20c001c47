#include "engine/CrossValidation.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <limits>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <utility>

#include "case/RunView.h"
#include "case/Utils.h"
#include "engine/EngineState.h"
#include "engine/ParallelFor.h"
#include "engine/Precision.h"
#include "engine/Progress.h"
#include "engine/RunSummary.h"

namespace orvane {

namespace {

// Marks a ratio that has no value; Summarise leaves such entries out.
constexpr float NotANumber = std::numeric_limits<float>::quiet_NaN();

// splitmix64: a small generator whose stream is fixed by its seed on every
// platform, so that a sample of splits repeats wherever it is drawn.
class TSplitMix {
 public:
  explicit TSplitMix(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform on 0 .. n - 1, without the bias of a plain remainder.
  std::uint64_t Below(std::uint64_t n) {
    // In unsigned arithmetic 0 - n is 2^64 - n, so this is 2^64 mod n; n must not be 0. For n = 10
    // it is 6: the draws 0 to 5 are rejected, and the count of those left is a multiple of 10,
    // which gives each remainder the same share.
    const std::uint64_t threshold = (0 - n) % n;
    for (;;) {
      const std::uint64_t r = Next();
      if (r >= threshold) return r % n;
    }
  }

 private:
  std::uint64_t state_;
};

std::vector<std::vector<int>> AllTrainingSets(int n, int k) {
  std::vector<std::vector<int>> sets;
  std::vector<int> s(k);
  for (int i = 0; i < k; ++i) s[i] = i;
  for (;;) {
    sets.push_back(s);
    int i = k - 1;
    while (i >= 0 && s[i] == n - k + i) --i;
    if (i < 0) break;
    ++s[i];
    for (int j = i + 1; j < k; ++j) s[j] = s[j - 1] + 1;
  }
  return sets;
}

// Floyd's draw of k of 0 .. n - 1, ascending.
std::vector<int> DrawSet(TSplitMix& g, int n, int k, std::vector<char>& member) {
  std::fill(member.begin(), member.end(), 0);
  for (int j = n - k; j < n; ++j) {
    const int t = static_cast<int>(g.Below(static_cast<std::uint64_t>(j) + 1));
    member[member[t] ? j : t] = 1;
  }
  std::vector<int> s;
  s.reserve(k);
  for (int i = 0; i < n; ++i)
    if (member[i]) s.push_back(i);
  return s;
}

// The seed items of the view in item order, with their realisations.
struct TSeeds {
  // Points into the view, which must outlive it. Both vectors share one index, the seed position
  // that TSplitResult::Test uses, so their order has to agree with TCrossValidation::SeedIds.
  std::vector<TItemRec*> Items;
  std::vector<float> Realisations;
};

TSeeds SeedsOf(TCase& view) {
  TSeeds s;
  for (int i = 1; i <= MaxItems && view.Items[i]; ++i) {
    TItemRec& item = *view.Items[i];
    if (!IsSeedItem(item)) continue;
    s.Items.push_back(&item);
    s.Realisations.push_back(item.Realization);
  }
  return s;
}

// One thread's working state: a view of the case, its engine and the
// equal-weight decision maker, which does not depend on the seed items (the
// ranges stay fixed) and is made once. The plans do not read realisations
// either: the threads share the plans made on the first view, `shared`
// (made here when it is empty).
class TSplitWorker {
 public:
  TSplitWorker(const TCase& c, const TEngine& eng, const std::atomic<bool>& stop,
               TSharedPlans& shared)
      : view_(RunViewOf(c)), stop_(stop) {
    eng_.DmName = eng.DmName;
    eng_.Work = &stop_;
    TCase& v = *view_;
    seeds_ = SeedsOf(v);
    CheckAll(v);
    BuildAssessMap(v);
    // The ranges of the whole case, with every realisation, for every split.
    ComputeAllIntrinsicRanges(v, eng_);
    eng_.KeepIntrinsicRanges = true;
    // The splits change realisations only: the experts' item informations are
    // those of the first run, and the items' combination plans, which do not
    // read them either, the threads' shared ones (each used only while its
    // inputs are unchanged bit for bit, so every split equals a fresh run).
    TAnalysisCache& kept = eng_.State().Analysis;
    kept.Clear();
    kept.Active = true;
    kept.KeepInfos = false;
    kept.KeepPlans = false;
    if (shared.Plans.empty()) MakeSharedPlans(v, eng_, shared);
    UseSharedPlans(v, shared, eng_);
    MakeEqualDm();
  }

  TRunCode EqualCode() const { return equalCode_; }

  TSplitResult Run(const std::vector<int>& test) {
    TCase& v = *view_;
    TSplitResult r;
    r.Test = test;
    std::vector<char> inTest(seeds_.Items.size(), 0);
    for (const int t : test) inTest[t] = 1;

    ShowSeeds(inTest, false);
    r.Code = TrainingRun();
    r.SigLevelHigh = eng_.CandidateLevels.empty() ? 0.0f : eng_.CandidateLevels.back();
    if (r.Code != RunOk) {
      r.Failure = eng_.WeightsFailure;
      r.Problem = eng_.Problem();
      return r;
    }
    r.SigLevel = v.Settings.SigLevelInForce;
    r.WeightedExperts = ExpertsWithWeight(v);

    ShowSeeds(inTest, true);
    CheckAll(v);
    r.Performance = TestScores();
    std::swap(v.Experts[v.ExpertCount + 1], equalDm_);
    r.Equal = TestScores();
    std::swap(v.Experts[v.ExpertCount + 1], equalDm_);

    r.CalibrationRatio = Ratio(r.Performance.Calibration, r.Equal.Calibration);
    r.InformationRatio = Ratio(r.Performance.Information, r.Equal.Information);
    r.CombinedRatio = Ratio(r.Performance.Combined, r.Equal.Combined);
    return r;
  }

 private:
  static float Ratio(float a, float b) {
    if (b == 0) return NotANumber;
    return ToFloat(Extended(a) / b);
  }

  // The seed items of one side of the split keep their realisations; the
  // others are items without realisation for as long as the side is scored.
  void ShowSeeds(const std::vector<char>& inTest, bool testSide) {
    for (std::size_t s = 0; s < seeds_.Items.size(); ++s) {
      TItemRec& item = *seeds_.Items[s];
      // With testSide false the items outside the test set are shown, with true those inside it.
      // Every seed item is written on each call, so nothing of the previous split remains.
      const bool shown = (inTest[s] != 0) == testSide;
      item.HasRealization = shown;
      item.Realization = shown ? seeds_.Realisations[s] : MissingValue;
    }
  }

  void DropDm() {
    TCase& v = *view_;
    const int dm = v.ExpertCount + 1;
    // The slot is empty on the first run and again after MakeEqualDm has moved its record out.
    if (v.Experts[dm]) RemoveExperts(v, dm, dm, TExpertSlots(v.Experts), nullptr);
    v.DmCounter = 0;
  }

  // A run as RUN makes it, on the seed items shown.
  TRunCode TrainingRun() {
    TCase& v = *view_;
    DropDm();
    TRunSettings& s = v.Settings;
    // The experts' item informations read the assessments and the ranges,
    // which no split changes: after the first run they stay valid.
    s.InfoCacheValid = informed_;
    s.RunError = RunOk;
    s.BestDmScore = 0;
    CheckAll(v);
    BuildAssessMap(v);
    // The view holds at most the experts of a case: only memory can be
    // short for the DM.
    if (!CreateDecisionMaker(v, "")) throw std::bad_alloc();
    // An allocation failure is not a failed split: it ends the analysis.
    s.RunError = RunEngine(v, eng_);
    informed_ = s.InfoCacheValid;
    return s.RunError;
  }

  // The scores of the decision maker at ExpertCount + 1 on the seed items
  // shown, as the run scores its decision maker, but with its own count of
  // them as N: the smallest count over the experts would let an expert's
  // skipped test item change the DM's score (to a perfect one, when it skipped
  // every test item).
  TTestScores TestScores() {
    TCase& v = *view_;
    const int dm = v.ExpertCount + 1;
    UpdateMinSeedCount(v);
    TTestScores t;
    t.Items = v.Experts[dm]->SeedCount;
    if (t.Items == 0) return t;
    v.Settings.MinSeedCount = t.Items;
    t.Combined = ExpertScore(v, eng_, dm);
    t.Calibration = v.Experts[dm]->Calibration;
    t.Information = v.Experts[dm]->MeanInfoRealiz;
    return t;
  }

  void MakeEqualDm() {
    TCase& v = *view_;
    TRunSettings& s = v.Settings;
    const Int16 method = s.WeightMethod;
    const bool optimise = s.DmOptimisation;
    // Borrowed settings: both are put back after the run, since the training runs of the splits
    // read them from the same view.
    s.WeightMethod = WeightEqual;
    s.DmOptimisation = false;
    equalCode_ = TrainingRun();
    s.WeightMethod = method;
    s.DmOptimisation = optimise;
    // Takes ownership and leaves the slot null, so the next DropDm does not delete the record.
    // Whether it is usable is told by equalCode_, which has to be checked before Run is called.
    equalDm_ = std::move(v.Experts[v.ExpertCount + 1]);
    v.DmCounter = 0;
  }

  std::unique_ptr<TCase> view_;
  TEngine eng_;
  TStopCheck stop_;
  TSeeds seeds_;
  std::unique_ptr<TExpertRec> equalDm_;
  TRunCode equalCode_ = RunOk;
  bool informed_ = false;
};

void Total(TTrainSizeResult& size) {
  std::vector<float> cal, info, comb;
  std::vector<float> perf[3], equal[3];
  for (const TSplitResult& r : size.Splits) {
    if (!r.Ok()) {
      ++size.Failed;
      continue;
    }
    if (!r.Scored()) {
      ++size.Unscored;
      continue;
    }
    cal.push_back(r.CalibrationRatio);
    info.push_back(r.InformationRatio);
    comb.push_back(r.CombinedRatio);
    const TTestScores* sides[2] = {&r.Performance, &r.Equal};
    for (int side = 0; side < 2; ++side) {
      std::vector<float>* into = side == 0 ? perf : equal;
      into[0].push_back(sides[side]->Calibration);
      into[1].push_back(sides[side]->Information);
      into[2].push_back(sides[side]->Combined);
    }
    if (r.PerformanceHigher()) ++size.PerformanceHigher;
  }
  size.CalibrationRatio = Summarise(cal);
  size.InformationRatio = Summarise(info);
  size.CombinedRatio = Summarise(comb);
  for (int k = 0; k < 3; ++k) {
    size.Performance[k] = Summarise(perf[k]);
    size.Equal[k] = Summarise(equal[k]);
  }
}

TCrossValidation Refusal(TRunCode code, std::string message) {
  TCrossValidation r;
  r.Code = code;
  r.Message = std::move(message);
  return r;
}

std::uint64_t SeedOfSize(std::uint64_t seed, int train) {
  // The multiplier is odd, so different training sizes give different seeds. The sample for one
  // size therefore does not depend on which other sizes are requested.
  return seed ^ (0xD1B54A32D192ED03ull * (static_cast<std::uint64_t>(train) + 1));
}

}  // namespace

TSummary Summarise(const std::vector<float>& values) {
  std::vector<float> v;
  v.reserve(values.size());
  for (const float x : values)
    if (!std::isnan(x)) v.push_back(x);
  TSummary s;
  s.Count = static_cast<int>(v.size());
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  long double sum = 0;
  for (const float x : v) sum += x;
  const long double mean = sum / v.size();
  long double squares = 0;
  for (const float x : v) squares += (x - mean) * (x - mean);
  const std::size_t mid = v.size() / 2;
  s.Mean = ToFloat(mean);
  s.Median = v.size() % 2 ? v[mid] : ToFloat((Extended(v[mid - 1]) + v[mid]) / 2);
  s.Sd = v.size() > 1 ? ToFloat(std::sqrt(squares / (v.size() - 1))) : 0.0f;
  s.Min = v.front();
  s.Max = v.back();
  return s;
}

long double SubsetCount(int n, int k) {
  k = std::min(k, n - k);
  long double c = 1;
  // Multiplying before dividing keeps each step a whole number, C(n - k + i, i), as long as the
  // precision lasts. For n = 5 and k = 2 the steps are 4 and then 4 * 5 / 2 = 10.
  for (int i = 1; i <= k; ++i) c = c * (n - k + i) / i;
  return std::round(c);
}

int TrainSizeOfFraction(double fraction, int seeds) {
  // The double nearest 0.7 lies slightly below it, so in extended precision ten times it would
  // floor to 6 without the small addition.
  const int k = static_cast<int>(std::floor(static_cast<long double>(fraction) * seeds + 1e-9L));
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
  // not allow, when there are fewer than 2 seeds.
  return std::clamp(k, 1, std::max(1, seeds - 1));
}

int CrossValSeedCount(const TCase& c) {
  int n = 0;
  for (int i = 1; i <= MaxItems && c.Items[i]; ++i)
    if (IsSeedItem(*c.Items[i]) && TakesPartInRun(c, *c.Items[i])) ++n;
  return n;
}

std::vector<std::vector<int>> TrainingSets(int seeds, int train, int maxSplits, std::uint64_t seed,
                                           bool* sampled) {
  maxSplits = std::max(1, maxSplits);
  const long double possible = SubsetCount(seeds, train);
  if (possible <= maxSplits) {
    if (sampled) *sampled = false;
    return AllTrainingSets(seeds, train);
  }
  if (sampled) *sampled = true;
  TSplitMix g(SeedOfSize(seed, train));
  std::set<std::vector<int>> drawn;
  std::vector<std::vector<int>> sets;
  std::vector<char> member(seeds, 0);
  while (static_cast<int>(sets.size()) < maxSplits) {
    std::vector<int> s = DrawSet(g, seeds, train, member);
    if (drawn.insert(s).second) sets.push_back(std::move(s));
  }
  return sets;
}

bool FailedInTheEngine(TRunCode code) {
  return code > 0 || code == ErrAllWeightsZero || code == ErrSigLevelOutOfRange ||
         code == ErrNotComputable || code == ErrInvalidResult;
}

TCrossValidation CrossValRefusal(const TRunSettings& settings, int n,
                                 const std::vector<int>& sizes) {
  if (settings.WeightMethod != WeightGlobal && settings.WeightMethod != WeightItem)
    return Refusal(CrossValRefusedWeights,
                   "Cross-validation compares global or item weights with equal weights: "
                   "choose Global or Item weights");
  if (settings.BayesianUpdates)
    return Refusal(CrossValRefusedBayes,
                   "Cross-validation needs Bayesian updates off: the updated quantiles have "
                   "seen every seed item");
  if (n < 2)
    return Refusal(
        CrossValTooFewSeeds,
        "Cross-validation needs at least 2 seed items; the case has " + std::to_string(n));
  for (const int k : sizes) {
    if (k < 1 || k > n - 1)
      return Refusal(CrossValBadTrainSize, "A training size of " + std::to_string(k) +
                                               " is outside 1 .. " + std::to_string(n - 1) +
                                               " for " + std::to_string(n) + " seed items");
  }
  return TCrossValidation{};
}

namespace {

std::vector<std::string> SeedIdsOf(const TCase& c) {
  std::vector<std::string> ids;
  for (int i = 1; i <= MaxItems && c.Items[i]; ++i) {
    const TItemRec& item = *c.Items[i];
    if (IsSeedItem(item) && TakesPartInRun(c, item))
      ids.push_back(std::string(TrimSpaces(item.Id.str())));
  }
  return ids;
}

// The splits of training size k of n seed items, each with its test items.
TTrainSizeResult SplitsOfSize(int n, int k, const TCrossValOptions& o) {
  TTrainSizeResult size;
  size.Train = k;
  size.Test = n - k;
  size.PossibleSplits = SubsetCount(n, k);
  size.Seed = o.Seed;
  for (const std::vector<int>& training : TrainingSets(n, k, o.MaxSplits, o.Seed, &size.Sampled)) {
    TSplitResult split;
    std::size_t p = 0;
    for (int s = 0; s < n; ++s) {
      if (p < training.size() && training[p] == s)
        ++p;
      else
        split.Test.push_back(s);
    }
    size.Splits.push_back(std::move(split));
  }
  return size;
}

// Every split of every size is one job; its result has its own place.
struct TSplitJob {
  std::size_t Size, Split;
};

// The training runs of the splits on the threads, each thread on a view of the
// case of its own made on its first split; the refusal that stopped them (a
// failed equal-weight run, an exception, a cancel), or Code RunOk.
TCrossValidation RunSplits(const TCase& c, const TEngine& eng, const TCrossValOptions& o, int n,
                           const std::vector<TSplitJob>& jobs, TCrossValidation& result) {
  std::atomic<bool> stop{false};
  std::atomic<int> failure{RunOk};
  TRunsProgress progress(o.Work, static_cast<int>(jobs.size()), stop);
  auto what = [&result, n](std::size_t size) {
    return "Cross-validation: training on " + std::to_string(result.Sizes[size].Train) + " of " +
           std::to_string(n) + " seed items";
  };
  // As many threads at once as their views fit in the budget.
  const int asked = WorkerCount(o.Threads, jobs.size());
  const std::size_t bytes = ViewBytes(c) + ViewBytes(c) / 8;
  const int threads = ThreadsForViews(asked, bytes, o.ViewsBudget);
  const std::string note = FewerThreadsNote(threads, asked, bytes);
  auto said = [&what, &note](std::size_t size) { return what(size) + note; };
  if (!jobs.empty() && !progress.Start(said(0))) return Refusal(ErrCancelled, "");
  std::vector<std::unique_ptr<TSplitWorker>> workers(threads);
  TSharedPlans shared;
  if (!jobs.empty()) {
    workers[0] = std::make_unique<TSplitWorker>(c, eng, stop, shared);
    if (workers[0]->EqualCode() != RunOk)
      return Refusal(workers[0]->EqualCode(), "The equal-weight run failed with code " +
                                                  std::to_string(workers[0]->EqualCode()));
  }
  ParallelFor(jobs.size(), threads, stop, [&](std::size_t j, int w) {
    try {
      std::unique_ptr<TSplitWorker>& worker = workers[w];
      if (worker == nullptr) {
        worker = std::make_unique<TSplitWorker>(c, eng, stop, shared);
        if (worker->EqualCode() != RunOk) {
          failure.store(worker->EqualCode());
          stop.store(true);
          return;
        }
      }
      TSplitResult& r = result.Sizes[jobs[j].Size].Splits[jobs[j].Split];
      r = worker->Run(r.Test);
      progress.Finished(j + 1 < jobs.size() ? said(jobs[j + 1].Size) : std::string());
    } catch (...) {
      failure.store(ErrEngineException);
      stop.store(true);
    }
  });
  if (failure.load() != RunOk) {
    const TRunCode code = static_cast<TRunCode>(failure.load());
    if (code == ErrEngineException) return Refusal(code, NoMemoryMessage);
    return Refusal(code, "The equal-weight run failed with code " + std::to_string(code));
  }
  if (stop.load()) return Refusal(ErrCancelled, "");
  return TCrossValidation{};
}

}  // namespace

namespace {

TCrossValidation CrossValidateSplits(const TCase& c, const TEngine& eng,
                                     const TCrossValOptions& o) {
  const int n = CrossValSeedCount(c);
  std::vector<int> sizes = o.TrainSizes;
  if (sizes.empty() && n >= 2) sizes.push_back(TrainSizeOfFraction(DefaultTrainFraction, n));
  if (TCrossValidation refused = CrossValRefusal(c.Settings, n, sizes); refused.Code != RunOk)
    return refused;
  TCrossValidation result;
  result.SeedIds = SeedIdsOf(c);
  std::vector<TSplitJob> jobs;
  for (const int k : sizes) {
    result.Sizes.push_back(SplitsOfSize(n, k, o));
    for (std::size_t s = 0; s < result.Sizes.back().Splits.size(); ++s)
      jobs.push_back({result.Sizes.size() - 1, s});
  }
  if (TCrossValidation stopped = RunSplits(c, eng, o, n, jobs, result); stopped.Code != RunOk)
    return stopped;
  for (TTrainSizeResult& size : result.Sizes) Total(size);
  return result;
}

}  // namespace

TCrossValidation CrossValidate(const TCase& c, const TEngine& eng, const TCrossValOptions& o) {
  try {
    return CrossValidateSplits(c, eng, o);
  } catch (const std::bad_alloc&) {
    return Refusal(ErrEngineException, NoMemoryMessage);
  }
}

}  // namespace orvane
