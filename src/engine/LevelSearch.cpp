#include "engine/LevelSearch.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>

#include "case/Utils.h"
#include "engine/Calibration.h"
#include "engine/Precision.h"

namespace orvane {

namespace {

bool Finite(long double x) { return std::isfinite(x); }

// The experts' calibrations (without the cut-off) for a minimum seed count.
std::vector<float> Calibrations(const TSearchData& d, Int32 minSeedCount) {
  std::vector<float> cal(d.Experts + 1, 0.0f);
  for (int e = 1; e <= d.Experts; ++e) {
    const long double seeds = d.UseMinSeedCount ? minSeedCount : d.SeedCount[e];
    const float s = CalibrationStatistic(d.Power, seeds, d.EmpiricalInfo[e]);
    cal[e] = CalibrationTail(d.ChiSquareNew, d.Quantiles->Count, s);
  }
  return cal;
}

float InWeight(float cal, float alpha) { return cal >= alpha ? cal : 0.0f; }

// The weights of one stretch of levels that share the experts' calibrations.
class TWeights {
 public:
  TWeights(const TSearchData& d, std::vector<float> cal) : d_(d), cal_(std::move(cal)) {}

  const std::vector<float>& Cal() const { return cal_; }

  // Global weights: the score of expert e at full calibration.
  float Score(int e) const { return ToFloat(Extended(cal_[e]) * d_.MeanInfo[e]); }
  float ScoreAt(int e, float alpha) const {
    return ToFloat(Extended(InWeight(cal_[e], alpha)) * d_.MeanInfo[e]);
  }
  // Item weights: the weight of expert e's record of item j at full calibration.
  float ItemWeight(int j, int e) const { return ToFloat(Extended(d_.InfoOf(j, e)) * cal_[e]); }
  float ItemWeightAt(int j, int e, float alpha) const {
    return ToFloat(Extended(d_.InfoOf(j, e)) * InWeight(cal_[e], alpha));
  }
  // The unnormalised weight of member expert e in item j's mixture while it
  // takes part.
  float Member(int j, int e) const { return d_.Method == WeightItem ? ItemWeight(j, e) : Score(e); }

  // The weights the step-by-step combination uses at a level for the
  // members of item j, in plan order.
  void Normalised(int j, const TItemPlan& plan, float alpha, std::vector<float>& out) const {
    out.resize(plan.Members.size());
    if (d_.Method == WeightEqual) {
      std::fill(out.begin(), out.end(), ToFloat(1.0L / d_.Experts));
      return;
    }
    if (d_.Method == WeightItem) {
      float sum = 0.0f;
      for (int e = 1; e <= d_.Experts; ++e)
        if (d_.StateOf(j, e) & TSearchData::HasItem) sum = Add(sum, ItemWeightAt(j, e, alpha));
      for (std::size_t m = 0; m < plan.Members.size(); ++m)
        out[m] = ToFloat(Extended(ItemWeightAt(j, plan.Members[m], alpha)) / sum);
      return;
    }
    float total = 0.0f;
    for (int e = 1; e <= d_.Experts; ++e) total = Add(total, ScoreAt(e, alpha));
    for (std::size_t m = 0; m < plan.Members.size(); ++m)
      out[m] = ToFloat(Extended(ScoreAt(plan.Members[m], alpha)) / total);
  }

 private:
  const TSearchData& d_;
  std::vector<float> cal_;
};

// A level being tried: its alpha, the weights error it gives (RunOk when
// none) and the expert the DM copies there (0: none).
struct TLevel {
  float Alpha = 0.0f;
  TRunCode Code = RunOk;
  int Item = 0;  // the item the weights fail on (0: none, or not one item)
  int Sole = 0;
};

// Whether every weight is a finite number of at least 0, which the prefix
// sums and the shortcuts of the weight checks need.
bool WeightsUsable(const TSearchData& d, const TWeights& w) {
  for (int e = 1; e <= d.Experts; ++e) {
    if (!Finite(w.Cal()[e]) || w.Cal()[e] < 0) return false;
    if (d.Method != WeightItem) {
      const float s = w.Score(e);
      if (!Finite(s) || s < 0) return false;
    }
  }
  if (d.Method == WeightItem) {
    for (int j = 1; j <= d.Items; ++j)
      for (int e = 1; e <= d.Experts; ++e) {
        const float info = d.InfoOf(j, e);
        if (!Finite(info) || info < 0) return false;
      }
  }
  return true;
}

// The levels from `first` on with their errors and sole experts, up to and
// including the first level whose weights fail.
class TLevelTable {
 public:
  TLevelTable(const TSearchData& d, const TWeights& w) : d_(d), w_(w) { Prepare(); }

  TLevel At(float alpha) const {
    TLevel level;
    level.Alpha = alpha;
    if (d_.Method == WeightEqual) {
      level.Sole = d_.Experts == 1 ? 1 : 0;
      return level;
    }
    level.Code = CodeAt(alpha, level.Item);
    if (level.Code == RunOk) level.Sole = SoleExpert(alpha);
    return level;
  }

  std::vector<TLevel> From(int first) const {
    std::vector<TLevel> out;
    const int m = static_cast<int>(d_.Candidates.size());
    for (int i = first; i <= m; ++i) {
      TLevel level;
      level.Alpha = i == 1 ? 0.0f : d_.Candidates[i - 1];
      level.Code = CodeAt(level.Alpha, level.Item);
      if (level.Code == RunOk) level.Sole = SoleExpert(level.Alpha);
      out.push_back(level);
      if (level.Code != RunOk) break;
    }
    return out;
  }

 private:
  static constexpr float kNever = -std::numeric_limits<float>::infinity();

  // For every item, the largest calibration among the experts that can give
  // it weight: at a level above it the item has no weighted expert.
  void Prepare() {
    last_.assign(d_.Items + 1, kNever);
    anyScore_ = kNever;
    for (int e = 1; e <= d_.Experts; ++e)
      if (w_.Score(e) > 0) anyScore_ = std::max(anyScore_, w_.Cal()[e]);
    // The best calibrated expert that can give weight (a score under global
    // weights, a calibration under item weights): on an item where it does,
    // no other gives weight at a higher level.
    int best = 0;
    for (int e = 1; e <= d_.Experts; ++e) {
      const bool can = d_.Method == WeightItem ? w_.Cal()[e] > 0 : w_.Score(e) > 0;
      if (can && (best == 0 || w_.Cal()[e] > w_.Cal()[best])) best = e;
    }
    for (int j = 1; j <= d_.Items; ++j) {
      if (best != 0) {
        const std::uint8_t st = d_.StateOf(j, best);
        const bool weighted = d_.Method == WeightItem
                                  ? (st & TSearchData::HasItem) && w_.ItemWeight(j, best) > 0
                                  : (st & TSearchData::HasItem) && (st & TSearchData::IsValid);
        if (weighted) {
          last_[j] = w_.Cal()[best];
          continue;
        }
      }
      float last = kNever;
      for (int e = 1; e <= d_.Experts; ++e) {
        const std::uint8_t st = d_.StateOf(j, e);
        if (d_.Method == WeightItem) {
          if ((st & TSearchData::HasItem) && w_.ItemWeight(j, e) > 0)
            last = std::max(last, w_.Cal()[e]);
        } else if ((st & TSearchData::HasItem) && (st & TSearchData::IsValid) && w_.Score(e) > 0) {
          last = std::max(last, w_.Cal()[e]);
        }
      }
      last_[j] = last;
    }
    if (d_.Method == WeightItem) {
      // The necessary test for a sole expert sums each expert's informations.
      total_.assign(d_.Experts + 1, 0.0L);
      full_ = true;
      for (int j = 1; j <= d_.Items; ++j)
        for (int e = 1; e <= d_.Experts; ++e) {
          if (d_.StateOf(j, e) & TSearchData::HasItem)
            total_[e] += d_.InfoOf(j, e);
          else
            full_ = false;
        }
    }
  }

  // The weights' code at a level, and the item it is about.
  TRunCode CodeAt(float alpha, int& item) const {
    if (d_.Method == WeightItem) return ItemWeightsCode(alpha, item);
    const TRunCode code = GlobalCode(alpha);
    item = code > 0 ? code : 0;
    return code;
  }

  // GlobalWeights: all scores 0, or the last item assessed only by experts
  // without weight.
  TRunCode GlobalCode(float alpha) const {
    if (anyScore_ < alpha) return ErrAllWeightsZero;
    TRunCode code = RunOk;
    for (int j = 1; j <= d_.Items; ++j)
      if (d_.Item[j].Assessed && last_[j] < alpha) code = orvane::ItemCode(j);
    return code;
  }

  // ItemWeights: an item whose weights are all 0.
  TRunCode ItemWeightsCode(float alpha, int& item) const {
    item = 0;
    for (int j = 1; j <= d_.Items; ++j) {
      if (last_[j] < alpha) {
        item = j;
        return ErrAllWeightsZero;
      }
    }
    return RunOk;
  }

  int SoleExpert(float alpha) const {
    return d_.Method == WeightItem ? SoleByItems(alpha) : SoleByGlobal(alpha);
  }

  // CombineDecisionMaker's sole expert under global weights: the last whose
  // normalised weight is 1.
  int SoleByGlobal(float alpha) const {
    float total = 0.0f;
    for (int e = 1; e <= d_.Experts; ++e) total = Add(total, w_.ScoreAt(e, alpha));
    int sole = 0;
    for (int e = 1; e <= d_.Experts; ++e) {
      const float weight = ToFloat(Extended(w_.ScoreAt(e, alpha)) / total);
      if (IsNearlyEqual(weight, 1)) sole = e;
    }
    return sole;
  }

  // Under item weights: the last expert whose normalised weight is 1 on every
  // item it has a record of. A normalised weight of 1 leaves the others less
  // than about (E + 1) * 2^-23 of the expert's weight on every such item, so
  // when every expert has a record of every item only the expert with the
  // largest weight summed over the items can be it, and only when the
  // others' sum is that small against it; that expert is then checked item
  // by item.
  int SoleByItems(float alpha) const {
    int candidate = 0;
    if (full_) {
      long double sum = 0, best = -1;
      for (int e = 1; e <= d_.Experts; ++e) {
        const long double g = InWeight(w_.Cal()[e], alpha) * total_[e];
        sum += g;
        if (g > best) {
          best = g;
          candidate = e;
        }
      }
      const long double slack = (d_.Experts + 1.0L) * 0x1p-23L * 1.01L;
      if (!(best > 0) || sum - best > slack * best) return 0;
      return CarriesEveryItem(candidate, alpha) ? candidate : 0;
    }
    int sole = 0;
    for (int e = 1; e <= d_.Experts; ++e)
      if (CarriesEveryItem(e, alpha)) sole = e;
    return sole;
  }

  bool CarriesEveryItem(int s, float alpha) const {
    bool all = false;
    for (int j = 1; j <= d_.Items; ++j) {
      if (!(d_.StateOf(j, s) & TSearchData::HasItem)) continue;
      float sum = 0.0f;
      for (int e = 1; e <= d_.Experts; ++e)
        if (d_.StateOf(j, e) & TSearchData::HasItem) sum = Add(sum, w_.ItemWeightAt(j, e, alpha));
      const float norm = ToFloat(Extended(w_.ItemWeightAt(j, s, alpha)) / sum);
      if (!IsNearlyEqual(norm, 1)) return false;
      all = true;
    }
    return all;
  }

  const TSearchData& d_;
  const TWeights& w_;
  std::vector<float> last_;  // [1..Items]
  float anyScore_ = kNever;
  std::vector<long double> total_;  // [1..E]
  bool full_ = false;
};

// One item's mixture over its intervals, unnormalised: the density changes d
// at a bin's first interval and -d after its last (A), and the same changes
// times the distance from the range's lower end to the interval's lower end
// (B). With A(t), B(t) their sums over intervals 1 .. t, the mass up to the
// end of interval t is W(t) * A(t) - B(t), W(t) the distance from the lower
// end to interval t's upper end, and A(t) is interval t's density. Each DM
// quantile keeps its interval and the sums before it; an expert leaving
// changes the density at a few intervals and those sums, and the quantile
// then moves from where it was, as far as the mixture moved it.
class TItemMixture {
 public:
  // False when a bin has no width or no finite density: the item is then
  // combined step by step.
  bool Build(const TItemPlan& plan, const TQuantileSet& qs,
             const std::vector<long double>& weight) {
    plan_ = &plan;
    qs_ = &qs;
    const int count = plan.Count;
    a_.assign(count + 2, 0.0L);
    b_.assign(count + 2, 0.0L);
    w_.assign(count + 1, 0.0L);
    for (int t = 1; t <= count; ++t) w_[t] = Extended(plan.High[t]) - plan.Low[1];
    // Every quantile starts at the first interval and finds its place when
    // first asked.
    for (TPlace& p : at_) p = TPlace{};
    placed_ = false;
    total_ = 0.0L;
    for (std::size_t m = 0; m < plan.Members.size(); ++m) {
      if (!(weight[m] > 0)) continue;
      total_ += weight[m];
      if (!Change(static_cast<int>(m), weight[m])) return false;
    }
    return Finite(total_);
  }

  void Remove(int member, long double weight) {
    if (!(weight > 0)) return;
    total_ -= weight;
    Change(member, -weight);
  }

  // The DM's quantiles on the working scale, as DmQuantiles walks them.
  void Quantiles(float* values) {
    const int n = qs_->Count;
    const int count = plan_->Count;
    // Without weight left nothing is mixed: the DM has no assessment there.
    if (!(total_ > 0)) {
      for (int j = 1; j <= n; ++j) values[j] = MissingValue;
      return;
    }
    for (int j = 1; j <= n; ++j) {
      const long double target = Extended(qs_->Levels[j]) * total_;
      TPlace& p = at_[j];
      // Until the quantiles are first placed no change reaches their sums, so
      // a quantile's walk from the first interval passes where the one below
      // it stopped, with the same sums: it starts there.
      if (!placed_ && j > 1) p = at_[j - 1];
      Walk(p, target);
      if (p.T > count) {
        const float previous = j == 1 ? plan_->Low[1] : values[j - 1];
        values[j] = ToFloat((Extended(previous) + plan_->High[count]) / 2);
        continue;
      }
      const std::size_t t = p.T;
      const long double a = p.A + a_[t];
      const long double cum = w_[t] * a - (p.B + b_[t]);
      long double x = plan_->High[p.T];
      if (a > 0) x -= (cum - target) / a;
      x = std::clamp<long double>(x, plan_->Low[p.T], plan_->High[p.T]);
      values[j] = ToFloat(x);
    }
    placed_ = true;
  }

 private:
  // A quantile's interval T (Count + 1: the intervals ran out) and the sums
  // A, B over the intervals before it.
  struct TPlace {
    int T = 1;
    long double A = 0, B = 0;
  };

  // Moves to the first interval whose cumulated mass exceeds the target.
  void Walk(TPlace& p, long double target) const {
    const int count = plan_->Count;
    while (p.T > 1) {
      const std::size_t before = p.T - 1;
      if (!(w_[before] * p.A - p.B > target)) break;
      p.A -= a_[before];
      p.B -= b_[before];
      --p.T;
    }
    while (p.T <= count) {
      const std::size_t t = p.T;
      const long double a = p.A + a_[t];
      const long double b = p.B + b_[t];
      if (w_[t] * a - b > target) break;
      p.A = a;
      p.B = b;
      ++p.T;
    }
  }

  bool Change(int member, long double weight) {
    const TItemPlan& plan = *plan_;
    const int n = qs_->Count;
    const float* y = &plan.Points[member * (n + 2)];
    // A bin's density ends where the next bin's begins: the two changes at
    // that interval are made as one.
    int pending = 0;  // the interval of the change not yet made (0: none)
    long double da = 0, db = 0;
    for (int b = plan.BinsFirst[member]; b < plan.BinsFirst[member + 1]; ++b) {
      const int k = plan.Bins[b] - member * (n + 1) + 1;
      const long double width = Extended(y[k]) - y[k - 1];
      const long double d = weight * qs_->Mass[k] / width;
      if (!(width > 0) || !Finite(d)) return false;
      const int start = plan.BinStart[b];
      const int end = plan.BinEnd[b];
      const long double startB = d * w_[start - 1];
      if (pending == start) {
        da += d;
        db += startB;
      } else {
        if (pending != 0) Point(pending, da, db);
        pending = start;
        da = d;
        db = startB;
      }
      Point(pending, da, db);
      pending = 0;
      if (end + 1 <= plan.Count) {
        pending = end + 1;
        da = -d;
        db = -d * w_[end];
      }
    }
    if (pending != 0) Point(pending, da, db);
    return true;
  }

  // A change at interval t: the quantiles past it see it in their sums.
  void Point(int t, long double da, long double db) {
    a_[t] += da;
    b_[t] += db;
    // The quantiles' intervals ascend with their levels.
    for (int j = qs_->Count; j >= 1; --j) {
      TPlace& p = at_[j];
      if (!(t < p.T)) break;
      p.A += da;
      p.B += db;
    }
  }

  const TItemPlan* plan_ = nullptr;
  const TQuantileSet* qs_ = nullptr;
  std::vector<long double> a_, b_, w_;  // [1..Count] the changes, [0..Count] W
  std::array<TPlace, MaxQuantiles + 1> at_{};
  bool placed_ = false;  // the quantiles have been placed since Build
  long double total_ = 0;
};

// The DM's quantiles of the items read by its score at every level of a
// stretch: values[(level * read + r) * n + k - 1].
class TLevelValues {
 public:
  TLevelValues(const TSearchData& d, const TWeights& w, const std::vector<TLevel>& levels)
      : d_(d), w_(w), levels_(levels) {
    for (int j = 1; j <= d.Items; ++j)
      if (d.Item[j].Read) read_.push_back(j);
    values_.assign(levels.size() * read_.size() * d.Quantiles->Count, 0.0f);
    valid_.assign(levels.size() * read_.size(), 0);
    info_.assign(levels.size() * read_.size(), 0.0f);
    // The experts in the order in which they leave: by calibration, equal
    // ones in expert order.
    for (int e = 1; e <= d.Experts; ++e) leaving_.push_back(e);
    std::sort(leaving_.begin(), leaving_.end(), [&w](int x, int y) {
      const float cx = w.Cal()[x];
      const float cy = w.Cal()[y];
      return cx < cy || (!(cy < cx) && x < y);
    });
    memberOf_.assign(d.Experts + 1, -1);
  }

  const std::vector<int>& Read() const { return read_; }
  const float* At(std::size_t level, std::size_t r) const {
    return &values_[(level * read_.size() + r) * d_.Quantiles->Count];
  }
  // Whether the DM's record of read item r is valid at the level, and its
  // information there (0 when not valid).
  bool Valid(std::size_t level, std::size_t r) const { return valid_[level * read_.size() + r]; }
  float Info(std::size_t level, std::size_t r) const { return info_[level * read_.size() + r]; }

  // Fills the values of read item r for every level. The last level whose DM
  // was mixed (or copied from a sole expert), and whether a member with weight
  // has left the mixture since: a level where none has (or with the same sole
  // expert) has the same DM, taken over.
  void Fill(std::size_t r) {
    const int j = read_[r];
    const TItemPlan& plan = d_.Plan(j);
    OrderMembers(j, plan);
    const bool incremental = mixture_.Build(plan, *d_.Quantiles, weight_);
    std::size_t gone = 0;
    const std::size_t none = levels_.size();
    std::size_t lastMixed = none, lastSole = none;
    bool moved = false;
    for (std::size_t i = 0; i < levels_.size(); ++i) {
      const TLevel& level = levels_[i];
      if (LeaveBelow(plan, level.Alpha, incremental, gone)) moved = true;
      if (level.Code != RunOk) continue;
      const std::size_t cell = i * read_.size() + r;
      if (level.Sole != 0) {
        if (lastSole != none && levels_[lastSole].Sole == level.Sole) {
          TakeOver(lastSole * read_.size() + r, cell);
        } else {
          lastSole = i;
          CopySole(j, level.Sole, cell);
        }
        continue;
      }
      if (incremental && !moved && lastMixed != none) {
        TakeOver(lastMixed * read_.size() + r, cell);
        continue;
      }
      if (incremental) {
        lastMixed = i;
        moved = false;
      }
      Mix(j, plan, level.Alpha, incremental, cell);
    }
  }

 private:
  // The members' weights of item j, and the order in which they leave: that
  // of their calibrations.
  void OrderMembers(int j, const TItemPlan& plan) {
    const std::size_t members = plan.Members.size();
    weight_.assign(members, 0.0L);
    for (std::size_t m = 0; m < members; ++m) {
      weight_[m] = w_.Member(j, plan.Members[m]);
      memberOf_[plan.Members[m]] = static_cast<int>(m);
    }
    order_.clear();
    for (const int e : leaving_) {
      int& m = memberOf_[e];
      if (m < 0) continue;
      order_.push_back(m);
      m = -1;
    }
  }

  // The members whose calibration is below alpha leave the mixture (`gone` of
  // them have left before); true when one with weight left, since a member
  // without weight leaves the mixture as it was.
  bool LeaveBelow(const TItemPlan& plan, float alpha, bool incremental, std::size_t& gone) {
    bool moved = false;
    while (gone < plan.Members.size() && w_.Cal()[plan.Members[order_[gone]]] < alpha) {
      const long double leaving = weight_[order_[gone]];
      if (incremental) mixture_.Remove(order_[gone], leaving);
      if (leaving > 0) moved = true;
      ++gone;
    }
    return moved;
  }

  // The values, validity and information of cell `from` for cell `cell`.
  void TakeOver(std::size_t from, std::size_t cell) {
    const int n = d_.Quantiles->Count;
    std::copy(&values_[from * n], &values_[from * n] + n, &values_[cell * n]);
    valid_[cell] = valid_[from];
    info_[cell] = info_[from];
  }

  // The DM of a level that copies the sole expert's record of item j.
  void CopySole(int j, int sole, std::size_t cell) {
    const TSearchData::TItem& item = d_.Item[j];
    const int n = d_.Quantiles->Count;
    const TAssessRec* a = d_.RecordOf(j, sole);
    float* out = &values_[cell * n];
    for (int k = 1; k <= n; ++k) out[k - 1] = a->Values[k];
    valid_[cell] = DecisionMakerValuesValid(a->Values.data(), n, item.IsLog) ? 1 : 0;
    if (valid_[cell])
      info_[cell] = InformationOfValues(a->Values.data(), *d_.Quantiles, item.Ends, d_.NudgeOn);
  }

  // The DM of item j at level alpha: from the kept mixture, or swept anew.
  void Mix(int j, const TItemPlan& plan, float alpha, bool incremental, std::size_t cell) {
    const TSearchData::TItem& item = d_.Item[j];
    const int n = d_.Quantiles->Count;
    float y[MaxQuantiles + 2];
    if (incremental) {
      mixture_.Quantiles(y);
    } else {
      w_.Normalised(j, plan, alpha, exact_);
      SweepPlan(*d_.Quantiles, plan, exact_, change_, y);
    }
    std::copy(y, y + n + 1, working_);
    ValuesOnItemScale(y, n, item.IsLog, d_.NudgeOn, item.Low, item.High);
    std::copy(y + 1, y + n + 1, &values_[cell * n]);
    valid_[cell] = DecisionMakerValuesValid(y, n, item.IsLog) ? 1 : 0;
    // On the LOG scale the information is taken from the quantiles before
    // they go back to the item's scale (the logarithm of their exponential).
    if (valid_[cell])
      info_[cell] = item.IsLog ? InformationOfWorking(working_, *d_.Quantiles, item.Ends)
                               : InformationOfValues(y, *d_.Quantiles, item.Ends, d_.NudgeOn);
  }

  const TSearchData& d_;
  const TWeights& w_;
  const std::vector<TLevel>& levels_;
  std::vector<int> read_;
  std::vector<float> values_;
  std::vector<char> valid_;
  std::vector<float> info_;
  float working_[MaxQuantiles + 2] = {};
  TItemMixture mixture_;
  std::vector<long double> weight_;
  std::vector<int> order_;
  std::vector<int> leaving_;   // experts
  std::vector<int> memberOf_;  // [1..E] the member index of an expert, -1: none
  std::vector<float> exact_;
  std::vector<long double> change_;
};

// The DM's score at a level from its quantiles on the items its score reads,
// as UpdateMinSeedCount, CalibrationScore and MeanSeedInformation give it.
struct TDmScore {
  float Score = 0.0f;
  Int32 MinSeedCount = 0;
};

TDmScore ScoreLevel(const TSearchData& d, const TLevelValues& values, std::size_t level,
                    Int32 expertsMinSeedCount) {
  const int n = d.Quantiles->Count;
  const std::vector<int>& read = values.Read();
  // The DM's own seed count: its valid assessments of seed items.
  int seeds = 0;
  for (std::size_t r = 0; r < read.size(); ++r)
    if (values.Valid(level, r) && d.Item[read[r]].Seed) ++seeds;
  TDmScore out;
  out.MinSeedCount = std::min<Int32>(expertsMinSeedCount, seeds);
  TBinCounts counts{};
  float information = 0.0f;
  for (std::size_t r = 0; r < read.size(); ++r) {
    if (!values.Valid(level, r)) continue;
    const TSearchData::TItem& item = d.Item[read[r]];
    float v[MaxQuantiles + 2];
    std::copy(values.At(level, r), values.At(level, r) + n, v + 1);
    ++counts[BinOf(item.Realization, v, n, d.NudgeOn)];
    information = Add(information, values.Info(level, r));
  }
  const float info = EmpiricalInfoOfCounts(counts, seeds, *d.Quantiles);
  const long double n2 = d.UseMinSeedCount ? out.MinSeedCount : seeds;
  const float calibration =
      CalibrationTail(d.ChiSquareNew, n, CalibrationStatistic(d.Power, n2, info));
  const float meanInfo = seeds != 0 ? ToFloat(Extended(information) / seeds) : 0.0f;
  out.Score = ToFloat(Extended(calibration) * meanInfo);
  return out;
}

}  // namespace

TLevelCombination CombineAtLevel(const TSearchData& d, float alpha, Int32 minSeedCount,
                                 std::vector<float>& values) {
  const int n = d.Quantiles->Count;
  const TWeights weights(d, Calibrations(d, minSeedCount));
  if (d.Method != WeightEqual && !WeightsUsable(d, weights)) {
    TLevelCombination declined;
    declined.Declined = true;
    return declined;
  }
  const TLevel level = TLevelTable(d, weights).At(alpha);
  TLevelCombination out{level.Code, level.Sole, false};
  values.assign(d.Items * n, 0.0f);
  if (level.Code != RunOk) return out;
  std::vector<float> exact;
  std::vector<long double> change;
  float y[MaxQuantiles + 2];
  for (int j = 1; j <= d.Items; ++j) {
    const TSearchData::TItem& item = d.Item[j];
    if (!item.DmRecord) continue;
    float* to = &values[(j - 1) * n];
    if (level.Sole != 0) {
      const TAssessRec* a = d.RecordOf(j, level.Sole);
      for (int k = 1; k <= n; ++k) to[k - 1] = a->Values[k];
      continue;
    }
    const TItemPlan& plan = d.Plan(j);
    weights.Normalised(j, plan, alpha, exact);
    if (SweepPlan(*d.Quantiles, plan, exact, change, y) >= 0) {
      // A bin of infinite density: the run on the case names it.
      out.Declined = true;
      return out;
    }
    ValuesOnItemScale(y, n, item.IsLog, d.NudgeOn, item.Low, item.High);
    std::copy(y + 1, y + n + 1, to);
  }
  return out;
}

TSearchOutcome SearchLevels(const TSearchData& d, const TSearchStop& stop) {
  TSearchOutcome out;
  const int m = static_cast<int>(d.Candidates.size());
  Int32 expertsMin = std::numeric_limits<Int32>::max();
  for (int e = 1; e <= d.Experts; ++e) expertsMin = std::min(expertsMin, d.SeedCount[e]);
  Int32 minSeedCount = d.CheckMinSeedCount;
  out.MinSeedCount = minSeedCount;
  int first = 1;
  while (first <= m) {
    const TWeights weights(d, Calibrations(d, minSeedCount));
    if (!WeightsUsable(d, weights)) {
      out.Declined = true;
      return out;
    }
    const std::vector<TLevel> levels = TLevelTable(d, weights).From(first);
    TLevelValues values(d, weights, levels);
    const std::size_t read = values.Read().size();
    for (std::size_t r = 0; r < read; ++r) {
      if (stop && stop(static_cast<int>(r), static_cast<int>(read))) {
        out.Code = ErrCancelled;
        return out;
      }
      values.Fill(r);
    }
    int next = m + 1;
    for (std::size_t i = 0; i < levels.size(); ++i) {
      const TLevel& level = levels[i];
      if (level.Code != RunOk) {
        // Only the first level fails the search; above it the best level
        // found so far stands (each higher level admits fewer experts).
        const int index = first + static_cast<int>(i);
        if (index == 1) {
          out.Code = level.Code;
          out.FailedLevel = level.Alpha;
        } else {
          out.Stop.Code = level.Code;
          out.Stop.Level = level.Alpha;
          out.Stop.Item = level.Item;
        }
        return out;
      }
      const TDmScore score = ScoreLevel(d, values, i, expertsMin);
      const int index = first + static_cast<int>(i);
      out.Scores.resize(index - 1);
      out.Scores.push_back(score.Score);
      if (index == 1 || score.Score > out.BestScore) {
        out.BestScore = score.Score;
        out.BestLevel = level.Alpha;
      }
      out.MinSeedCount = score.MinSeedCount;
      // A DM of fewer seed items than the experts lowers the minimum seed
      // count, and with it every calibration of the levels still to come.
      if (d.UseMinSeedCount && score.MinSeedCount != minSeedCount) {
        minSeedCount = score.MinSeedCount;
        next = index + 1;
        break;
      }
    }
    first = next;
  }
  return out;
}

}  // namespace orvane
