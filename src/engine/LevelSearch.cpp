#include "engine/LevelSearch.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>
#include <utility>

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

// The DM of one read item at one level as its score reads it: whether its
// record is valid, and then the bin of the realisation and its information.
struct TCell {
  bool Valid = false;
  int Bin = 0;
  float Info = 0.0f;
};

// An item's DM level by level as the search finds it. The members leave the
// mixture in the order of their calibrations (equal ones in expert order),
// and at each level whose DM is mixed the quantiles move on from where they
// were, so a DM depends on the whole walk up to its level: a level wanted is
// reached by walking every level before it, placing the quantiles wherever
// a member with weight left, but only the levels wanted are scored.
class TItemWalk {
 public:
  // `leaving`: the experts in the order in which they leave.
  TItemWalk(const TSearchData& d, const TWeights& w, const std::vector<TLevel>& levels,
            const std::vector<int>& leaving)
      : d_(d), w_(w), levels_(levels), leaving_(leaving) {
    memberOf_.assign(d.Experts + 1, -1);
  }

  // The members' weights of item j, in plan order, and the order in which
  // they leave (member indices), for the walks through the plan.
  void Order(int j, const TItemPlan& plan) {
    plan_ = &plan;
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

  // cells[i] for the levels i that `want` marks (the others stay as they
  // are), informations too when `withInfo`; the plan is the last ordered.
  void Cells(int j, const std::vector<char>& want, bool withInfo, std::vector<TCell>& cells) {
    const TItemPlan& plan = *plan_;
    const std::size_t none = levels_.size();
    std::size_t last = none;  // the last mixed level wanted
    for (std::size_t i = 0; i < levels_.size(); ++i) {
      const TLevel& level = levels_[i];
      if (!want[i] || level.Code != RunOk) continue;
      if (level.Sole != 0) {
        cells[i] = SoleCell(j, level.Sole, withInfo);
      } else {
        last = i;
      }
    }
    if (last == none) return;
    const bool incremental = mixture_.Build(plan, *d_.Quantiles, weight_);
    std::size_t gone = 0;
    // Whether a level was mixed, and whether a member with weight left since:
    // a level where none has has the same DM.
    bool mixed = false, moved = false;
    float y[MaxQuantiles + 2];
    for (std::size_t i = 0; i <= last; ++i) {
      const TLevel& level = levels_[i];
      if (LeaveBelow(level.Alpha, incremental, gone)) moved = true;
      if (level.Code != RunOk || level.Sole != 0) continue;
      if (incremental && !moved && mixed) {
        if (want[i]) cells[i] = MixedCell(j, y, withInfo);
        continue;
      }
      if (incremental) {
        mixed = true;
        moved = false;
        mixture_.Quantiles(y);
      } else if (want[i]) {
        w_.Normalised(j, plan, level.Alpha, exact_);
        SweepPlan(*d_.Quantiles, plan, exact_, change_, y);
      }
      if (want[i]) cells[i] = MixedCell(j, y, withInfo);
    }
  }

  // The cell of a level whose DM copies the sole expert's record of item j.
  TCell SoleCell(int j, int sole, bool withInfo) const {
    const TSearchData::TItem& item = d_.Item[j];
    const int n = d_.Quantiles->Count;
    const float* v = d_.RecordOf(j, sole)->Values.data();
    TCell cell;
    cell.Valid = DecisionMakerValuesValid(v, n, item.IsLog);
    if (!cell.Valid) return cell;
    cell.Bin = BinOf(item.Realization, v, n, d_.NudgeOn);
    if (withInfo) cell.Info = InformationOfValues(v, *d_.Quantiles, item.Ends, d_.NudgeOn);
    return cell;
  }

 private:
  // The members whose calibration is below alpha leave the mixture (`gone` of
  // them have left before); true when one with weight left, since a member
  // without weight leaves the mixture as it was.
  bool LeaveBelow(float alpha, bool incremental, std::size_t& gone) {
    bool moved = false;
    while (gone < order_.size() && w_.Cal()[plan_->Members[order_[gone]]] < alpha) {
      const long double leaving = weight_[order_[gone]];
      if (incremental) mixture_.Remove(order_[gone], leaving);
      if (leaving > 0) moved = true;
      ++gone;
    }
    return moved;
  }

  // The cell of a mixed DM from its quantiles y[1..n] on the working scale.
  TCell MixedCell(int j, const float* y, bool withInfo) const {
    const TSearchData::TItem& item = d_.Item[j];
    const int n = d_.Quantiles->Count;
    float v[MaxQuantiles + 2];
    std::copy(y, y + n + 1, v);
    ValuesOnItemScale(v, n, item.IsLog, d_.NudgeOn, item.Low, item.High);
    TCell cell;
    cell.Valid = DecisionMakerValuesValid(v, n, item.IsLog);
    if (!cell.Valid) return cell;
    cell.Bin = BinOf(item.Realization, v, n, d_.NudgeOn);
    // On the LOG scale the information is taken from the quantiles before
    // they go back to the item's scale (the logarithm of their exponential).
    if (withInfo)
      cell.Info = item.IsLog ? InformationOfWorking(y, *d_.Quantiles, item.Ends)
                             : InformationOfValues(v, *d_.Quantiles, item.Ends, d_.NudgeOn);
    return cell;
  }

  const TSearchData& d_;
  const TWeights& w_;
  const std::vector<TLevel>& levels_;
  TItemMixture mixture_;
  const TItemPlan* plan_ = nullptr;
  std::vector<long double> weight_;
  std::vector<int> order_;
  const std::vector<int>& leaving_;
  std::vector<int> memberOf_;  // [1..E] the member index of an expert, -1: none
  std::vector<float> exact_;
  std::vector<long double> change_;
};

// Whether a whole number lies in [from, to].
bool WholeWithin(long double from, long double to) { return std::floor(to) >= from; }

}  // namespace

void TakeShares(const TItemPlan& plan, const TQuantileSet& qs, float realization, bool isLog,
                TItemShares& out) {
  const int n = qs.Count;
  const std::size_t members = plan.Members.size();
  const long double r = WorkingPoint(realization, isLog);
  out.Share.assign(members, 0.0L);
  out.Density.assign(members, 0.0L);
  int most = 0;
  for (const int x : plan.Members) most = std::max(most, x);
  out.MemberOf.assign(most + 1, -1);
  for (std::size_t m = 0; m < members; ++m) out.MemberOf[plan.Members[m]] = static_cast<int>(m);
  for (std::size_t m = 0; m < members; ++m) {
    const int first = plan.BinsFirst[m];
    const float* y = &plan.Points[m * (n + 2)];
    long double below = 0, largest = 0;
    bool spans = plan.BinsFirst[m + 1] - first == n + 1;
    for (int k = 1; spans && k <= n + 1; ++k) {
      const std::size_t b = first + k - 1;
      const float from = plan.Low[plan.BinStart[b]];
      const float to = plan.High[plan.BinEnd[b]];
      const long double width = Extended(to) - from;
      spans = from == y[k - 1] && to == y[k] && width > 0;
      const long double density = qs.Mass[k] / width;
      largest = std::max(largest, density);
      if (r >= to) {
        below += qs.Mass[k];
      } else if (r > from) {
        below += density * (r - from);
      }
    }
    out.Share[m] = below;
    out.Density[m] = spans ? largest : std::numeric_limits<long double>::quiet_NaN();
  }
}

namespace {

// The bins of the realisation of an item at its mixed levels without placing
// the quantiles: with F the share of the remaining members' mass below the
// realisation, the realisation lies in bin 1 + #{k : F > level k}. That is
// the bin the search finds wherever F is further from every level than the
// placed quantiles can be off (rounding, and the cancellation in the sums
// as members leave) plus the largest density of a member times what the
// bin's comparison can move them (Movement); a level nearer than that is
// left to the walk. And every mixed DM of the item is a valid record when
// its quantiles lie further apart than those can move: at least the
// smallest difference of levels over the largest density. An item these
// bounds do not cover (a member without width or full bins, a bin without
// mass, the range at the missing marker) is walked at every level.
class TItemBins {
 public:
  TItemBins(const TSearchData& d, const TWeights& w, const std::vector<TLevel>& levels,
            const std::vector<int>& leaving)
      : d_(d), w_(w), levels_(levels), leaving_(leaving) {
    // Under global weights an expert's weight is the same on every item.
    if (d.Method != WeightItem) {
      score_.assign(d.Experts + 1, 0.0f);
      for (int e = 1; e <= d.Experts; ++e) score_[e] = w.Score(e);
    }
  }

  // How far, on the working scale, the comparison of the realisation r with a
  // quantile of an item of this size can move the quantile: single precision
  // and the tolerance (well below 2e-7 of the size), on the LOG scale the
  // exponential's rounding, and the nudge (1e-5 of the value) where a whole
  // number lies that near the realisation, on either scale.
  static long double Movement(const TSearchData::TItem& item, long double r, long double size) {
    const long double nudge = 1.2e-5L * size;
    long double move = 2e-7L * size;
    if (!item.IsLog) {
      if (WholeWithin(r - move - nudge, r + move + nudge)) move += nudge;
      return move;
    }
    move += 2e-7L;
    const long double reach = move + nudge + 1.2e-5L;
    const bool wholeLog = WholeWithin(r - reach, r + reach);
    const bool wholeValue = WholeWithin(std::exp(r - reach), std::exp(r + reach));
    if (wholeLog) move += nudge;
    if (wholeValue) move += 1.2e-5L;
    return move;
  }

  // The cells of the mixed levels of item j whose bin is certain, from the
  // shares of `plan`, a plan of this run or of one with the expert `without`
  // more; `unsure` marks the others. False when the item is not covered.
  bool Bins(int j, const TItemPlan& plan, const TItemShares& shares, int without,
            std::vector<TCell>& cells, std::vector<char>& unsure) {
    const TQuantileSet& qs = *d_.Quantiles;
    const int n = qs.Count;
    const TSearchData::TItem& item = d_.Item[j];
    for (int k = 1; k <= n + 1; ++k)
      if (!(qs.Mass[k] >= 1e-6f)) return false;
    const float low = plan.Low[1];
    const float high = plan.High[plan.Count];
    if (!item.IsLog && low <= MissingThreshold + 0.2f && high >= MissingThreshold - 0.2f)
      return false;
    long double density = 0;
    if (!Suffixes(j, shares, without, density)) return false;
    if (!(density > 0) || !Finite(density)) return false;
    const long double r = WorkingPoint(item.Realization, item.IsLog);
    const long double range = Extended(high) - low;
    const long double size =
        1 + std::max({std::fabs(Extended(low)), std::fabs(Extended(high)), std::fabs(r)});
    long double step = 1;
    for (int k = 2; k <= n; ++k) step = std::min(step, Extended(qs.Levels[k]) - qs.Levels[k - 1]);
    if (!(step / density >= 1e-4L * size)) return false;
    const long double move = density * Movement(item, r, size);
    const long double sums = 1e-12L * (1 + range * density);
    const long double total = below_.empty() ? 0.0L : below_[0].Weight;
    std::size_t gone = 0;
    for (std::size_t i = 0; i < levels_.size(); ++i) {
      const TLevel& level = levels_[i];
      while (gone < below_.size() && below_[gone].Cal < level.Alpha) ++gone;
      if (level.Code != RunOk || level.Sole != 0) continue;
      const long double remaining = gone < below_.size() ? below_[gone].Weight : 0.0L;
      if (!(remaining > 1e-6L * total)) {
        unsure[i] = 1;
        continue;
      }
      const long double f = below_[gone].Below / remaining;
      const long double margin = move + sums * total / remaining;
      int bin = 1;
      bool sure = true;
      for (int k = 1; k <= n && sure; ++k) {
        const long double at = qs.Levels[k];
        if (f > at + margin) {
          ++bin;
        } else if (!(f < at - margin)) {
          sure = false;
        }
      }
      if (!sure) {
        unsure[i] = 1;
        continue;
      }
      cells[i].Valid = true;
      cells[i].Bin = bin;
    }
    return true;
  }

 private:
  // A member with weight, in leaving order: its calibration, and the
  // weighted shares and the weights of it and the members after it.
  struct TBelow {
    float Cal = 0;
    long double Below = 0, Weight = 0;
  };

  // below_ for item j, and the largest density of a member with weight;
  // false when such a member's bins are not covered.
  bool Suffixes(int j, const TItemShares& shares, int without, long double& density) {
    below_.clear();
    long double below = 0, weight = 0;
    for (std::size_t g = leaving_.size(); g-- > 0;) {
      const int e = leaving_[g];
      const float w = score_.empty() ? w_.ItemWeight(j, e) : score_[e];
      if (!(w > 0)) continue;
      const std::size_t x = without != 0 && e >= without ? e + 1 : e;
      const int m = x < shares.MemberOf.size() ? shares.MemberOf[x] : -1;
      if (m < 0) continue;
      if (std::isnan(shares.Density[m])) return false;
      density = std::max(density, shares.Density[m]);
      below += Extended(w) * shares.Share[m];
      weight += w;
      below_.push_back({w_.Cal()[e], below, weight});
    }
    std::reverse(below_.begin(), below_.end());
    return true;
  }

  const TSearchData& d_;
  const TWeights& w_;
  const std::vector<TLevel>& levels_;
  const std::vector<int>& leaving_;
  std::vector<float> score_;  // [1..E] under global weights
  std::vector<TBelow> below_;
};

// The DM's score at a level, as UpdateMinSeedCount, CalibrationScore and
// MeanSeedInformation give it; not Scored where the search reads the best
// level only and the level cannot be it.
struct TDmScore {
  float Score = 0.0f;
  Int32 MinSeedCount = 0;
  bool Scored = true;
};

// The DM's scores at the levels of a stretch from the cells of the items
// its score reads. A level's calibration needs only the bins and the valid
// records; where it comes out 0 the level scores 0 whatever its mean
// information (which is finite and not negative), so the informations are
// taken only at the levels of a calibration above 0, and only up to the
// level where the stretch ends (the minimum seed count changes after it).
// First the bins of every item (from the distribution function where that
// is certain, else from the walk), then the informations of those levels,
// item by item in order as the score sums them. Where only the best level
// counts, a level whose calibration times the largest information an item
// can have stays below a score known (a level's that copies a sole expert,
// cheap to score, or the best of the stretches before) is not scored.
class TStretchScores {
 public:
  TStretchScores(const TSearchData& d, const TWeights& w, const std::vector<TLevel>& levels,
                 Int32 expertsMinSeedCount, Int32 minSeedCount)
      : d_(d),
        levels_(levels),
        expertsMin_(expertsMinSeedCount),
        minSeedCount_(minSeedCount),
        leaving_(Leaving(d, w)),
        walk_(d, w, levels, leaving_),
        bins_(d, w, levels, leaving_) {
    for (int j = 1; j <= d.Items; ++j)
      if (d.Item[j].Read) read_.push_back(j);
    const std::size_t count = levels.size();
    counts_.assign(count, TBinCounts{});
    seeds_.assign(count, 0);
    info_.assign(count, 0.0f);
    calibration_.assign(count, 0.0f);
    pruned_.assign(count, 0);
  }

  // `best`: the best score of the stretches before, if any. False when
  // `stop` says so between items.
  bool Compute(const TSearchStop& stop, std::optional<float> best) {
    const int read = static_cast<int>(read_.size());
    for (int r = 0; r < read; ++r) {
      if (stop && stop(r, read)) return false;
      CountItem(r);
    }
    Calibrate();
    if (d_.BestOnly && !d_.Walked) {
      // The levels that copy a sole expert first: they set a score to beat.
      std::vector<char> sole(scored_.size(), 0);
      for (std::size_t i = 0; i < scored_.size(); ++i)
        sole[i] = scored_[i] && levels_[i].Sole != 0 ? 1 : 0;
      if (!Inform(stop, sole)) return false;
      Prune(sole, best);
      for (std::size_t i = 0; i < scored_.size(); ++i)
        if (sole[i]) scored_[i] = 0;
    }
    return Inform(stop, scored_);
  }

  TDmScore Score(std::size_t i) const {
    TDmScore out;
    const int seeds = seeds_[i];
    out.MinSeedCount = std::min<Int32>(expertsMin_, seeds);
    out.Scored = !pruned_[i];
    const float calibration = calibration_[i];
    if ((calibration == 0 && !d_.Walked) || pruned_[i]) return out;
    const float meanInfo = seeds != 0 ? ToFloat(Extended(info_[i]) / seeds) : 0.0f;
    out.Score = ToFloat(Extended(calibration) * meanInfo);
    return out;
  }

 private:
  // The bins and valid records of read item r at every level into the
  // counts; an item walked at every level keeps its informations for later.
  void CountItem(int r) {
    const int j = read_[r];
    const std::size_t count = levels_.size();
    const TSearchData::TItemBase base = d_.Base ? d_.Base(j) : TSearchData::TItemBase{};
    const TItemPlan* plan = base.Plan;
    const TItemShares* shares = base.Shares;
    if (plan == nullptr) {
      plan = &d_.Plan(j);
      TakeShares(*plan, *d_.Quantiles, d_.Item[j].Realization, d_.Item[j].IsLog, own_);
      shares = &own_;
    }
    cells_.assign(count, TCell{});
    want_.assign(count, 0);
    const bool covered = !d_.Walked && bins_.Bins(j, *plan, *shares, base.Without, cells_, want_);
    if (covered) {
      for (std::size_t i = 0; i < count; ++i) {
        const TLevel& level = levels_[i];
        if (level.Code == RunOk && level.Sole != 0)
          cells_[i] = walk_.SoleCell(j, level.Sole, false);
      }
    } else {
      want_.assign(count, 1);
    }
    if (std::find(want_.begin(), want_.end(), 1) != want_.end()) {
      // The walk goes through this run's own plan.
      const TItemPlan& own = base.Plan != nullptr ? d_.Plan(j) : *plan;
      walk_.Order(j, own);
      walk_.Cells(j, want_, !covered, cells_);
    }
    if (!covered) {
      std::vector<float>& kept = kept_[r];
      kept.resize(count);
      for (std::size_t i = 0; i < count; ++i) kept[i] = cells_[i].Info;
    }
    const bool seed = d_.Item[j].Seed;
    for (std::size_t i = 0; i < count; ++i) {
      if (levels_[i].Code != RunOk || !cells_[i].Valid) continue;
      ++counts_[i][cells_[i].Bin];
      if (seed) ++seeds_[i];
    }
  }

  // The calibration of every level up to the one where the stretch ends,
  // and which of them are to be scored.
  void Calibrate() {
    const int n = d_.Quantiles->Count;
    scored_.assign(levels_.size(), 0);
    for (std::size_t i = 0; i < levels_.size(); ++i) {
      if (levels_[i].Code != RunOk) break;
      const int seeds = seeds_[i];
      const Int32 minSeedCount = std::min<Int32>(expertsMin_, seeds);
      const float info = EmpiricalInfoOfCounts(counts_[i], seeds, *d_.Quantiles);
      const long double n2 = d_.UseMinSeedCount ? minSeedCount : seeds;
      calibration_[i] =
          CalibrationTail(d_.ChiSquareNew, n, CalibrationStatistic(d_.Power, n2, info));
      scored_[i] = calibration_[i] != 0 || d_.Walked ? 1 : 0;
      end_ = i + 1;
      if (d_.UseMinSeedCount && minSeedCount != minSeedCount_) break;
    }
  }

  // The informations of the levels `want` marks, item by item.
  bool Inform(const TSearchStop& stop, const std::vector<char>& want) {
    if (std::find(want.begin(), want.end(), 1) == want.end()) return true;
    const int read = static_cast<int>(read_.size());
    for (int r = 0; r < read; ++r) {
      if (stop && stop(r, read)) return false;
      InformItem(r, want);
    }
    return true;
  }

  // Marks the mixed levels to be scored that cannot beat the score to beat:
  // the best of `best`, of the sole levels scored, and 0 (a level of
  // calibration 0 scores that). A mean information is at most the largest
  // an item's can be (the sum of rounded terms, within 1e-4 of its terms).
  void Prune(const std::vector<char>& sole, std::optional<float> best) {
    long double beat = best ? *best : -std::numeric_limits<long double>::infinity();
    for (std::size_t i = 0; i < end_; ++i) {
      if (sole[i]) beat = std::max<long double>(beat, Score(i).Score);
      if (calibration_[i] == 0) beat = std::max<long double>(beat, 0.0L);
    }
    long double most = 0;
    for (const int j : read_)
      most = std::max<long double>(most, InformationBound(*d_.Quantiles, d_.Item[j].Ends));
    for (std::size_t i = 0; i < scored_.size(); ++i) {
      if (!scored_[i] || sole[i]) continue;
      if (Extended(calibration_[i]) * most * 1.001L < beat) {
        scored_[i] = 0;
        pruned_[i] = 1;
      }
    }
  }

  // The informations of read item r at the levels `want` marks, added in
  // order.
  void InformItem(int r, const std::vector<char>& want) {
    const int j = read_[r];
    const std::size_t count = levels_.size();
    const auto kept = kept_.find(r);
    if (kept != kept_.end()) {
      for (std::size_t i = 0; i < count; ++i)
        if (want[i]) Inform(i, kept->second[i]);
      return;
    }
    cells_.assign(count, TCell{});
    // Without a mixed level to score the walk needs no plan.
    bool mixed = false;
    for (std::size_t i = 0; i < count; ++i) mixed = mixed || (want[i] && levels_[i].Sole == 0);
    if (mixed) {
      const TItemPlan& plan = d_.Plan(j);
      walk_.Order(j, plan);
      walk_.Cells(j, want, true, cells_);
    } else {
      for (std::size_t i = 0; i < count; ++i)
        if (want[i]) cells_[i] = walk_.SoleCell(j, levels_[i].Sole, true);
    }
    for (std::size_t i = 0; i < count; ++i)
      if (want[i] && cells_[i].Valid) Inform(i, cells_[i].Info);
  }

  // An invalid record informs with 0, as it adds nothing.
  void Inform(std::size_t i, float info) { info_[i] = Add(info_[i], info); }

  // The experts in the order in which they leave: by calibration, equal
  // ones in expert order.
  static std::vector<int> Leaving(const TSearchData& d, const TWeights& w) {
    std::vector<int> leaving;
    for (int e = 1; e <= d.Experts; ++e) leaving.push_back(e);
    std::sort(leaving.begin(), leaving.end(), [&w](int x, int y) {
      const float cx = w.Cal()[x];
      const float cy = w.Cal()[y];
      return cx < cy || (!(cy < cx) && x < y);
    });
    return leaving;
  }

  const TSearchData& d_;
  const std::vector<TLevel>& levels_;
  Int32 expertsMin_;
  Int32 minSeedCount_;  // the stretch's
  std::vector<int> leaving_;
  TItemWalk walk_;
  TItemBins bins_;
  std::vector<int> read_;
  std::vector<TBinCounts> counts_;
  std::vector<int> seeds_;
  std::vector<float> info_;
  std::vector<float> calibration_;
  std::vector<char> scored_;
  std::vector<char> pruned_;
  std::size_t end_ = 0;  // the levels up to the one where the stretch ends
  std::vector<TCell> cells_;
  std::vector<char> want_;
  TItemShares own_;
  std::unordered_map<int, std::vector<float>> kept_;
};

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
    TStretchScores scores(d, weights, levels, expertsMin, minSeedCount);
    if (!scores.Compute(stop, first > 1 ? std::optional<float>(out.BestScore) : std::nullopt)) {
      out.Code = ErrCancelled;
      return out;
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
      const TDmScore score = scores.Score(i);
      const int index = first + static_cast<int>(i);
      if (!d.BestOnly || d.Walked) {
        out.Scores.resize(index - 1);
        out.Scores.push_back(score.Score);
      }
      if (score.Scored && (index == 1 || score.Score > out.BestScore)) {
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
