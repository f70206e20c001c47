/*
 * Lists the differences between two cases as lines of text, and makes up pseudo-random cases for
 * tests to work on. Comparer::All() walks both cases in step and hands each pair of records to a
 * method of its own, which passes the fields to the Field overloads; these append to Out and carry
 * on, so one pass collects all the mismatches it meets. Pointers to items are turned into slot
 * names first, because a case and its copy hold different addresses. Fields are listed by hand, so
 * a field added to a record is compared only once it has a line here.
 */
#include "support/CaseCompare.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <sstream>

#include "case/Utils.h"

namespace orvane::test {

namespace {

// Keeps references to both cases, which must outlive it. The order matters: the first record given
// to a method has to belong to a_ and the second to b_, since item pointers are looked up in their
// own case.
class Comparer {
 public:
  Comparer(const TCase& a, const TCase& b) : a_(a), b_(b) {}

  std::vector<std::string> Out;

  // The fallback for integers, flags and strings. Overload resolution prefers the float and double
  // versions for reals and the more specialised templates for arrays and short strings, so none of
  // those end up in a plain == here.
  template <class T>
  void Field(const std::string& where, const T& x, const T& y) {
    if (!(x == y)) Out.push_back(where + ": " + Text(x) + " vs " + Text(y));
  }
  // Comparing bits is stricter than == for zeros, as 0.0 and -0.0 differ, and looser for NaN, as a
  // NaN equals another with the same bits. A value that is NaN in both cases therefore gives no
  // line.
  void Field(const std::string& where, float x, float y) {
    if (std::bit_cast<std::uint32_t>(x) != std::bit_cast<std::uint32_t>(y))
      Out.push_back(where + ": " + Text(x) + " vs " + Text(y));
  }
  // Text() prints nine digits, so two doubles that differ further down give a line whose two sides
  // read alike; the difference is real all the same.
  void Field(const std::string& where, double x, double y) {
    if (std::bit_cast<std::uint64_t>(x) != std::bit_cast<std::uint64_t>(y))
      Out.push_back(where + ": " + Text(x) + " vs " + Text(y));
  }
  template <class T, std::size_t N>
  void Field(const std::string& where, const std::array<T, N>& x, const std::array<T, N>& y) {
    // Each element goes through overload resolution again, so arrays of reals compare by bits. The
    // index is the raw one, counted from 0, so slot 0 is compared as well.
    for (std::size_t i = 0; i < N; ++i) Field(where + "[" + std::to_string(i) + "]", x[i], y[i]);
  }
  template <std::size_t N>
  void Field(const std::string& where, const ShortString<N>& x, const ShortString<N>& y) {
    // Continues with the texts as std::string, which the generic overload can compare and print.
    Field(where, x.str(), y.str());
  }

  // Where an item record lies in its case: "Items[3]", "ItemsSetAside[2]",
  // "outside" or "none".
  static std::string ItemPlace(const TCase& c, const TItemRec* p) {
    if (!p) return "none";
    // The search starts at slot 1, so a record held in slot 0 counts as "outside".
    for (int i = 1; i <= MaxItems; ++i) {
      if (c.Items[i].get() == p) return "Items[" + std::to_string(i) + "]";
      if (c.ItemsSetAside[i].get() == p) return "ItemsSetAside[" + std::to_string(i) + "]";
    }
    // Two pointers that both lead outside their cases compare equal, whatever they point to.
    return "outside";
  }

  void Item(const std::string& w, const TItemRec& x, const TItemRec& y) {
    Field(w + ".Realization", x.Realization, y.Realization);
    Field(w + ".IntrinsicLow", x.IntrinsicLow, y.IntrinsicLow);
    Field(w + ".IntrinsicHigh", x.IntrinsicHigh, y.IntrinsicHigh);
    Field(w + ".RangeMin", x.RangeMin, y.RangeMin);
    Field(w + ".RangeMax", x.RangeMax, y.RangeMax);
    Field(w + ".ItemWeightSum", x.ItemWeightSum, y.ItemWeightSum);
    Robust(w + ".Robust", x.Robust, y.Robust);
    Field(w + ".Id", x.Id, y.Id);
    Field(w + ".FullName", x.FullName, y.FullName);
    Field(w + ".Scale", x.Scale, y.Scale);
    Field(w + ".Filtered", x.Filtered, y.Filtered);
    Field(w + ".HasRealization", x.HasRealization, y.HasRealization);
    Field(w + ".FullNameWritten", x.FullNameWritten, y.FullNameWritten);
  }

  void Robust(const std::string& w, const TRobustRec& x, const TRobustRec& y) {
    Field(w + ".RelInfoToDmTotal", x.RelInfoToDmTotal, y.RelInfoToDmTotal);
    Field(w + ".RelInfoToDmRealiz", x.RelInfoToDmRealiz, y.RelInfoToDmRealiz);
    Field(w + ".RelInfoTotal", x.RelInfoTotal, y.RelInfoTotal);
    Field(w + ".RelInfoRealiz", x.RelInfoRealiz, y.RelInfoRealiz);
    Field(w + ".CombinedScore", x.CombinedScore, y.CombinedScore);
  }

  void Assess(const std::string& w, const TAssessRec& x, const TAssessRec& y) {
    // Compares places, not addresses: if x points to slot 3 of a_ and y to slot 3 of b_, both
    // sides read "Items[3]" and match.
    Field(w + ".Item", ItemPlace(a_, x.Item), ItemPlace(b_, y.Item));
    Field(w + ".Values", x.Values, y.Values);
    // Cast to int so that Text() can print the kind, which then shows as its number.
    Field(w + ".Distrib.Kind", static_cast<int>(x.Distrib.Kind), static_cast<int>(y.Distrib.Kind));
    Field(w + ".Distrib.Param", x.Distrib.Param, y.Distrib.Param);
    Field(w + ".RelInfo", x.RelInfo, y.RelInfo);
    Field(w + ".ItemWeight", x.ItemWeight, y.ItemWeight);
    Field(w + ".ItemWeightNorm", x.ItemWeightNorm, y.ItemWeightNorm);
    Field(w + ".RelInfoToDm", x.RelInfoToDm, y.RelInfoToDm);
    Field(w + ".Valid", x.Valid, y.Valid);
  }

  void Expert(const std::string& w, const TExpertRec& x, const TExpertRec& y) {
    Field(w + ".Calibration", x.Calibration, y.Calibration);
    Field(w + ".CalibrationInWeight", x.CalibrationInWeight, y.CalibrationInWeight);
    Field(w + ".EmpiricalInfo", x.EmpiricalInfo, y.EmpiricalInfo);
    Field(w + ".UnnormWeight", x.UnnormWeight, y.UnnormWeight);
    Field(w + ".UserWeight", x.UserWeight, y.UserWeight);
    Field(w + ".NormWeightDm", x.NormWeightDm, y.NormWeightDm);
    Field(w + ".MeanInfoRealiz", x.MeanInfoRealiz, y.MeanInfoRealiz);
    Field(w + ".MeanInfoTotal", x.MeanInfoTotal, y.MeanInfoTotal);
    Field(w + ".RelInfoToDmTotal", x.RelInfoToDmTotal, y.RelInfoToDmTotal);
    Field(w + ".RelInfoToDmRealiz", x.RelInfoToDmRealiz, y.RelInfoToDmRealiz);
    Robust(w + ".Robust", x.Robust, y.Robust);
    Field(w + ".ValidCount", x.ValidCount, y.ValidCount);
    Field(w + ".SeedCount", x.SeedCount, y.SeedCount);
    Field(w + ".MinSeedCount", x.MinSeedCount, y.MinSeedCount);
    // These are the settings stored with the expert record, apart from the case's own Settings,
    // which are compared under their own prefix.
    const TDmSettings& s = x.DmSettings;
    const TDmSettings& t = y.DmSettings;
    Field(w + ".DmSettings.RobustnessDone", s.RobustnessDone, t.RobustnessDone);
    Field(w + ".DmSettings.Discrepancy", s.Discrepancy, t.Discrepancy);
    Field(w + ".DmSettings.DmOptimisation", s.DmOptimisation, t.DmOptimisation);
    Field(w + ".DmSettings.BayesianUpdates", s.BayesianUpdates, t.BayesianUpdates);
    Field(w + ".DmSettings.SigLevelInForce", s.SigLevelInForce, t.SigLevelInForce);
    Field(w + ".DmSettings.RobustnessOnExperts", s.RobustnessOnExperts, t.RobustnessOnExperts);
    Field(w + ".DmSettings.WeightMethod", s.WeightMethod, t.WeightMethod);
    Field(w + ".DmSettings.CalibrationPower", s.CalibrationPower, t.CalibrationPower);
    Field(w + ".DmSettings.IntrinsicRange", s.IntrinsicRange, t.IntrinsicRange);
    Field(w + ".Id", x.Id, y.Id);
    Field(w + ".FullName", x.FullName, y.FullName);
    Field(w + ".Filtered", x.Filtered, y.Filtered);
    for (std::size_t k = 0; k < x.Assess.size(); ++k) {
      const std::string wk = w + ".Assess[" + std::to_string(k) + "]";
      // Skips a slot that is empty on both sides as well as one filled on one side only; past this
      // line both pointers can be dereferenced.
      if (!Presence(wk, x.Assess[k].get(), y.Assess[k].get())) continue;
      Assess(wk, *x.Assess[k], *y.Assess[k]);
    }
  }

  // Returns true only when both records exist, which is the caller's leave to compare their
  // fields. A record found on one side alone gives a single line such as "Experts[2]: present vs
  // empty" instead of one for each of its fields.
  template <class T>
  bool Presence(const std::string& w, const T* x, const T* y) {
    if (!x && !y) return false;
    if (!x || !y) {
      Out.push_back(w + ": " + (x ? "present" : "empty") + " vs " + (y ? "present" : "empty"));
      return false;
    }
    return true;
  }

  void Settings(const TRunSettings& s, const TRunSettings& t) {
    const std::string w = "Settings";
    Field(w + ".WeightMethod", s.WeightMethod, t.WeightMethod);
    Field(w + ".CalibrationPower", s.CalibrationPower, t.CalibrationPower);
    Field(w + ".IntrinsicRange", s.IntrinsicRange, t.IntrinsicRange);
    Field(w + ".SignificanceLevel", s.SignificanceLevel, t.SignificanceLevel);
    Field(w + ".SigLevelLow", s.SigLevelLow, t.SigLevelLow);
    Field(w + ".SigLevelHigh", s.SigLevelHigh, t.SigLevelHigh);
    Field(w + ".DmOptimisation", s.DmOptimisation, t.DmOptimisation);
    Field(w + ".Discrepancy", s.Discrepancy, t.Discrepancy);
    Field(w + ".BayesianUpdates", s.BayesianUpdates, t.BayesianUpdates);
    Field(w + ".RobustnessOnExperts", s.RobustnessOnExperts, t.RobustnessOnExperts);
    Field(w + ".ChiSquareNew", s.ChiSquareNew, t.ChiSquareNew);
    Field(w + ".InfoNew", s.InfoNew, t.InfoNew);
    Field(w + ".UseMinSeedCount", s.UseMinSeedCount, t.UseMinSeedCount);
    Field(w + ".SigLevelInForce", s.SigLevelInForce, t.SigLevelInForce);
    Field(w + ".BestDmScore", s.BestDmScore, t.BestDmScore);
    Field(w + ".RobustnessDone", s.RobustnessDone, t.RobustnessDone);
    Field(w + ".InfoCacheValid", s.InfoCacheValid, t.InfoCacheValid);
    Field(w + ".RunError", s.RunError, t.RunError);
    Field(w + ".SeedItemCount", s.SeedItemCount, t.SeedItemCount);
    Field(w + ".SeedAssessCount", s.SeedAssessCount, t.SeedAssessCount);
    Field(w + ".MinSeedCount", s.MinSeedCount, t.MinSeedCount);
  }

  // The fixed order of the walk is the order of the lines in Out, so the first line names the
  // earliest mismatch in this order and not the cause of the others.
  void All() {
    const TCase& a = a_;
    const TCase& b = b_;
    Field("FileData.CaseFile", a.FileData.CaseFile, b.FileData.CaseFile);
    Field("FileData.CaseName", a.FileData.CaseName, b.FileData.CaseName);
    for (int f = 0; f < 3; ++f) {
      const std::string w = "FileData.Files[" + std::to_string(f) + "]";
      const TCaseFileState& x = a.FileData.Files[f];
      const TCaseFileState& y = b.FileData.Files[f];
      Field(w + ".Ext", x.Ext, y.Ext);
      Field(w + ".Title", x.Title, y.Title);
      Field(w + ".Modified", x.Modified, y.Modified);
      Field(w + ".ConfirmClose", x.ConfirmClose, y.ConfirmClose);
    }
    Field("HeaderLine", a.HeaderLine, b.HeaderLine);
    Field("Quantiles.Count", a.Quantiles.Count, b.Quantiles.Count);
    Field("Quantiles.Levels", a.Quantiles.Levels, b.Quantiles.Levels);
    Field("Quantiles.Mass", a.Quantiles.Mass, b.Quantiles.Mass);
    Field("ExpertCount", a.ExpertCount, b.ExpertCount);
    Field("DmCounter", a.DmCounter, b.DmCounter);
    Field("ItemFilterOn", a.ItemFilterOn, b.ItemFilterOn);
    Field("ExpertFilterOn", a.ExpertFilterOn, b.ExpertFilterOn);
    Field("AssessMap", a.AssessMap, b.AssessMap);
    // A copy has its map at another address, so what is compared is whether each case points to
    // its own map. The std::string wrapping matters: as bare character pointers the two words
    // would be compared by address. Two maps that are both "other" count as equal.
    Field("ActiveMap", std::string(a.ActiveMap == &a.AssessMap ? "own" : "other"),
          std::string(b.ActiveMap == &b.AssessMap ? "own" : "other"));
    Field("ValueSnapshot.size", a.ValueSnapshot.size(), b.ValueSnapshot.size());
    // Stops at the shorter snapshot, as the line above already reports unequal sizes: with 5 and 3
    // values, elements 0 to 2 are compared.
    for (std::size_t i = 0; i < a.ValueSnapshot.size() && i < b.ValueSnapshot.size(); ++i)
      Field("ValueSnapshot[" + std::to_string(i) + "]", a.ValueSnapshot[i], b.ValueSnapshot[i]);
    Settings(a.Settings, b.Settings);
    Field("CheckedExpert", a.CheckedExpert, b.CheckedExpert);
    Field("CheckedSlot", a.CheckedSlot, b.CheckedSlot);
    // Runs from slot 0, unlike the search in ItemPlace(), so a record that strayed into the unused
    // first slot shows up.
    for (int i = 0; i <= MaxItems; ++i) {
      const std::string s = "[" + std::to_string(i) + "]";
      if (Presence("Items" + s, a.Items[i].get(), b.Items[i].get()))
        Item("Items" + s, *a.Items[i], *b.Items[i]);
      if (Presence("ItemsSetAside" + s, a.ItemsSetAside[i].get(), b.ItemsSetAside[i].get()))
        Item("ItemsSetAside" + s, *a.ItemsSetAside[i], *b.ItemsSetAside[i]);
      // Entries are pointers to item records, so they too compare by place; an empty entry reads
      // "none".
      Field("RobustHiddenItems" + s, ItemPlace(a, a.RobustHiddenItems[i]),
            ItemPlace(b, b.RobustHiddenItems[i]));
    }
    for (int e = 0; e <= MaxExpertSlots; ++e) {
      const std::string s = "Experts[" + std::to_string(e) + "]";
      if (Presence(s, a.Experts[e].get(), b.Experts[e].get()))
        Expert(s, *a.Experts[e], *b.Experts[e]);
    }
    // The set-aside experts have a bound of their own, MaxExperts, where the array above goes up
    // to MaxExpertSlots.
    for (int e = 0; e <= MaxExperts; ++e) {
      const std::string s = "ExpertsSetAside[" + std::to_string(e) + "]";
      if (Presence(s, a.ExpertsSetAside[e].get(), b.ExpertsSetAside[e].get()))
        Expert(s, *a.ExpertsSetAside[e], *b.ExpertsSetAside[e]);
    }
  }

 private:
  template <class T>
  static std::string Text(const T& v) {
    std::ostringstream o;
    // Nine significant digits are enough to tell any two different finite floats apart in decimal.
    o.precision(9);
    o << v;
    return o.str();
  }

  const TCase& a_;
  const TCase& b_;
};

}  // namespace

std::vector<std::string> CaseDifferences(const TCase& a, const TCase& b) {
  Comparer cmp(a, b);
  cmp.All();
  return cmp.Out;
}

std::string DifferenceText(const std::vector<std::string>& differences) {
  std::string text;
  // Prints at most 40 lines and counts the rest: 45 differences give 40 lines and "... 5 more". An
  // empty list gives an empty text.
  const std::size_t shown = differences.size() < 40 ? differences.size() : 40;
  for (std::size_t i = 0; i < shown; ++i) text += differences[i] + "\n";
  if (shown < differences.size())
    text += "... " + std::to_string(differences.size() - shown) + " more\n";
  return text;
}

// Draws a true value and a spread for each item, then lets each expert miss the truth by a bias of
// his own plus noise. All draws come from one generator in a fixed order, so an added, removed or
// moved draw changes every value after it. The standard fixes the output of mt19937 but not that
// of the distributions, so the same seed can give other values with another standard library.
std::unique_ptr<TCase> GeneratedStudy(int experts, int items, unsigned seed) {
  const float levels[] = {0.05f, 0.5f, 0.95f};
  std::mt19937 rng(seed);
  std::normal_distribution<double> normal(0.0, 1.0);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  auto c = std::make_unique<TCase>();
  c->HeaderLine = "* TALEM ASCII OUTPUT FILE. NQ=   3   QU=   5  50  95";
  c->Quantiles.Count = 3;
  for (int k = 0; k < 3; ++k) c->Quantiles.Levels[k + 1] = levels[k];
  UpdateMasses(c->Quantiles);
  c->FileData.CaseName = "study";
  // One element more than there are items, so that both vectors are indexed by slot, from 1.
  std::vector<double> truth(static_cast<std::size_t>(items) + 1);
  std::vector<double> spread(truth.size());
  for (int i = 1; i <= items; ++i) {
    TItemRec* item = NewItemAt(*c, "I" + std::to_string(i), "Quantity " + std::to_string(i), i);
    const bool log = i % 2 == 0;
    item->Scale = log ? "LOG" : "UNI";
    // LOG items are drawn on the log scale, where exp() gives about 1 to 1001; UNI items lie
    // between -100 and 100.
    truth[i] = log ? std::log(1 + 1000 * unit(rng)) : 200 * (unit(rng) - 0.5);
    spread[i] = log ? 0.3 + unit(rng) : 5 + 20 * unit(rng);
    // Every UNI item and every second LOG item gets a realisation: of items 1 to 8 only 2 and 6
    // remain targets.
    if (i % 2 == 1 || i % 4 == 0) {
      item->HasRealization = true;
      item->Realization = static_cast<float>(log ? std::exp(truth[i]) : truth[i]);
    }
  }
  for (int e = 1; e <= experts; ++e) {
    TExpertRec* x = NewExpertAt(*c, "E" + std::to_string(e), "", e);
    // Drawn once an expert, so all his centres shift the same way in units of each item's spread,
    // and all his ranges are narrow or wide together.
    const double bias = 0.7 * normal(rng);
    const double confidence = 0.15 + 1.5 * unit(rng);
    for (int i = 1; i <= items; ++i) {
      TAssessRec* a = NewAssessmentAt(*x, i);
      a->Item = c->Items[i].get();
      const bool log = i % 2 == 0;
      const double centre = truth[i] + spread[i] * (bias + 0.8 * normal(rng));
      const double scale = spread[i] * confidence * (0.7 + 0.6 * unit(rng)) * 0.5;
      for (int k = 1; k <= 3; ++k) {
        const double p = levels[k - 1];
        // The quantile function of a logistic distribution: p = 0.5 gives the centre and 0.05 and
        // 0.95 lie 2.944 scales to either side. Centre 10 and scale 2 give about 4.11, 10 and
        // 15.89.
        const double v = centre + scale * std::log(p / (1 - p));
        // LOG values are computed as logarithms and stored as exp(v), in the unit of the
        // realisation.
        a->Values[k] = static_cast<float>(log ? std::exp(v) : v);
      }
      // Values that were distinct as doubles can become equal when rounded to float. Each such
      // value is raised to the next float above its left neighbour, going left to right, so that
      // the third is checked against a second that may just have moved.
      for (int k = 2; k <= 3; ++k)
        if (!(a->Values[k] > a->Values[k - 1]))
          a->Values[k] = std::nextafter(a->Values[k - 1], 1e30f);
    }
  }
  return c;
}

}  // namespace orvane::test
