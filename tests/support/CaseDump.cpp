/*
 * Writes a case as a flat list of "name = value" lines and compares two such lists by position.
 * Lines() runs Case(), which descends through experts, items and assessments; every line ends up
 * in Put(), which appends it to lines_. Reals are written as their bits in hex, so equal text
 * means equal bits, and pointers as the slot they lead to, so dumps do not depend on addresses.
 * Empty record slots are left out, so a record present in only one case shifts all the lines after
 * it in DumpDifferences().
 */
#include "support/CaseDump.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <sstream>

namespace orvane::test {

namespace {

// Serves for a single dump: Lines() moves the collected lines out of the object. It refers to the
// case without copying it.
class Dumper {
 public:
  explicit Dumper(const TCase& c) : c_(c) {}

  std::vector<std::string> Lines() {
    Case();
    // The explicit move is needed because a member, unlike a local variable, would be copied on
    // return.
    return std::move(lines_);
  }

 private:
  // Flags come out as 1 and 0, the stream's default for bool.
  template <typename T>
  void Put(const std::string& name, const T& value) {
    std::ostringstream s;
    s << name << " = " << value;
    lines_.push_back(s.str());
  }
  // The declared type of the field picks the overload, so the number of hex digits shows whether
  // it is a float or a double. 1.0f gives 0x3f800000, and -0.0f gives 0x80000000 where 0.0f is all
  // zeros. An integer fits both overloads equally well and does not compile, which keeps such
  // fields on Put().
  void Real(const std::string& name, float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%08x", std::bit_cast<std::uint32_t>(v));
    Put(name, buf);
  }
  void Real(const std::string& name, double v) {
    char buf[32];
    // %llx expects unsigned long long, which std::uint64_t need not be on every platform, hence
    // the cast.
    std::snprintf(buf, sizeof buf, "0x%016llx",
                  static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(v)));
    Put(name, buf);
  }
  // The quotes make an empty text and leading or trailing blanks visible.
  void Text(const std::string& name, const std::string& v) { Put(name, "\"" + v + "\""); }

  // Where a record lives: the case's slot that holds it.
  std::string WhereItem(const TItemRec* item) const {
    if (!item) return "none";
    // Looks from slot 1 on, as Case() does when it writes the items, so a slot named here has its
    // own block in the dump.
    for (int i = 1; i <= MaxItems; ++i) {
      if (c_.Items[i].get() == item) return "Items[" + std::to_string(i) + "]";
      if (c_.ItemsSetAside[i].get() == item) return "ItemsSetAside[" + std::to_string(i) + "]";
    }
    // Keeps a pointer that leads to neither array apart from a null one, without printing its
    // address.
    return "elsewhere";
  }

  void Robust(const std::string& p, const TRobustRec& r) {
    Real(p + ".RelInfoToDmTotal", r.RelInfoToDmTotal);
    Real(p + ".RelInfoToDmRealiz", r.RelInfoToDmRealiz);
    Real(p + ".RelInfoTotal", r.RelInfoTotal);
    Real(p + ".RelInfoRealiz", r.RelInfoRealiz);
    Real(p + ".CombinedScore", r.CombinedScore);
  }

  void Item(const std::string& p, const TItemRec& it) {
    Real(p + ".Realization", it.Realization);
    Real(p + ".IntrinsicLow", it.IntrinsicLow);
    Real(p + ".IntrinsicHigh", it.IntrinsicHigh);
    Real(p + ".RangeMin", it.RangeMin);
    Real(p + ".RangeMax", it.RangeMax);
    Real(p + ".ItemWeightSum", it.ItemWeightSum);
    Robust(p + ".Robust", it.Robust);
    Text(p + ".Id", it.Id);
    Text(p + ".FullName", it.FullName);
    Text(p + ".Scale", it.Scale);
    Put(p + ".Filtered", it.Filtered);
    Put(p + ".HasRealization", it.HasRealization);
    Put(p + ".FullNameWritten", it.FullNameWritten);
  }

  void Assessment(const std::string& p, const TAssessRec& a) {
    Put(p + ".Item", WhereItem(a.Item));
    // All elements are written, slot 0 included, whether or not the case uses that many quantiles.
    for (std::size_t k = 0; k < a.Values.size(); ++k)
      Real(p + ".Values[" + std::to_string(k) + "]", a.Values[k]);
    Put(p + ".Distrib.Kind", static_cast<int>(a.Distrib.Kind));
    for (std::size_t k = 0; k < a.Distrib.Param.size(); ++k)
      Real(p + ".Distrib.Param[" + std::to_string(k) + "]", a.Distrib.Param[k]);
    Real(p + ".RelInfo", a.RelInfo);
    Real(p + ".ItemWeight", a.ItemWeight);
    Real(p + ".ItemWeightNorm", a.ItemWeightNorm);
    Real(p + ".RelInfoToDm", a.RelInfoToDm);
    Put(p + ".Valid", a.Valid);
    Put(p + ".OwnValues", a.OwnValues);
  }

  void Expert(const std::string& p, const TExpertRec& x) {
    Real(p + ".Calibration", x.Calibration);
    Real(p + ".CalibrationInWeight", x.CalibrationInWeight);
    Real(p + ".EmpiricalInfo", x.EmpiricalInfo);
    Real(p + ".UnnormWeight", x.UnnormWeight);
    Real(p + ".UserWeight", x.UserWeight);
    Real(p + ".NormWeightDm", x.NormWeightDm);
    Real(p + ".MeanInfoRealiz", x.MeanInfoRealiz);
    Real(p + ".MeanInfoTotal", x.MeanInfoTotal);
    Real(p + ".RelInfoToDmTotal", x.RelInfoToDmTotal);
    Real(p + ".RelInfoToDmRealiz", x.RelInfoToDmRealiz);
    Robust(p + ".Robust", x.Robust);
    Put(p + ".ValidCount", x.ValidCount);
    Put(p + ".SeedCount", x.SeedCount);
    Put(p + ".MinSeedCount", x.MinSeedCount);
    const TDmSettings& d = x.DmSettings;
    Put(p + ".DmSettings.RobustnessDone", d.RobustnessDone);
    Put(p + ".DmSettings.Discrepancy", d.Discrepancy);
    Put(p + ".DmSettings.DmOptimisation", d.DmOptimisation);
    Put(p + ".DmSettings.BayesianUpdates", d.BayesianUpdates);
    Real(p + ".DmSettings.SigLevelInForce", d.SigLevelInForce);
    Put(p + ".DmSettings.RobustnessOnExperts", d.RobustnessOnExperts);
    Put(p + ".DmSettings.WeightMethod", d.WeightMethod);
    Real(p + ".DmSettings.CalibrationPower", d.CalibrationPower);
    Real(p + ".DmSettings.IntrinsicRange", d.IntrinsicRange);
    Text(p + ".Id", x.Id);
    Text(p + ".FullName", x.FullName);
    Put(p + ".Filtered", x.Filtered);
    // An unused slot leaves no line; the slot number in the prefix tells which assessments are
    // there.
    for (int s = 1; s <= MaxAssessments; ++s)
      if (x.Assess[s]) Assessment(p + ".Assess[" + std::to_string(s) + "]", *x.Assess[s]);
  }

  void Settings(const TRunSettings& s) {
    Put("Settings.WeightMethod", s.WeightMethod);
    Real("Settings.CalibrationPower", s.CalibrationPower);
    Real("Settings.IntrinsicRange", s.IntrinsicRange);
    Real("Settings.SignificanceLevel", s.SignificanceLevel);
    Real("Settings.SigLevelLow", s.SigLevelLow);
    Real("Settings.SigLevelHigh", s.SigLevelHigh);
    Put("Settings.DmOptimisation", s.DmOptimisation);
    Put("Settings.Discrepancy", s.Discrepancy);
    Put("Settings.BayesianUpdates", s.BayesianUpdates);
    Put("Settings.RobustnessOnExperts", s.RobustnessOnExperts);
    Put("Settings.ChiSquareNew", s.ChiSquareNew);
    Put("Settings.InfoNew", s.InfoNew);
    Put("Settings.UseMinSeedCount", s.UseMinSeedCount);
    Real("Settings.SigLevelInForce", s.SigLevelInForce);
    Real("Settings.BestDmScore", s.BestDmScore);
    Put("Settings.RobustnessDone", s.RobustnessDone);
    Put("Settings.InfoCacheValid", s.InfoCacheValid);
    Put("Settings.RunError", s.RunError);
    Put("Settings.SeedItemCount", s.SeedItemCount);
    Put("Settings.SeedAssessCount", s.SeedAssessCount);
    Put("Settings.MinSeedCount", s.MinSeedCount);
  }

  // The order of these calls is the order of the lines, and DumpDifferences() matches lines by
  // position, so dumps compare usefully only when made by the same walk.
  void Case() {
    Text("FileData.CaseFile", c_.FileData.CaseFile);
    Text("FileData.CaseName", c_.FileData.CaseName);
    for (std::size_t f = 0; f < c_.FileData.Files.size(); ++f) {
      const TCaseFileState& st = c_.FileData.Files[f];
      const std::string p = "FileData.Files[" + std::to_string(f) + "]";
      Text(p + ".Ext", st.Ext);
      Text(p + ".Title", st.Title);
      Put(p + ".Modified", st.Modified);
      Put(p + ".ConfirmClose", st.ConfirmClose);
    }
    Text("HeaderLine", c_.HeaderLine);
    Put("Quantiles.Count", c_.Quantiles.Count);
    // Goes through the whole array and not just up to Count, so values left in slots beyond the
    // current levels show as well.
    for (std::size_t k = 0; k < c_.Quantiles.Levels.size(); ++k)
      Real("Quantiles.Levels[" + std::to_string(k) + "]", c_.Quantiles.Levels[k]);
    for (std::size_t k = 0; k < c_.Quantiles.Mass.size(); ++k)
      Real("Quantiles.Mass[" + std::to_string(k) + "]", c_.Quantiles.Mass[k]);
    // Both arrays are written slot by slot: an item set aside from slot 2 comes before the one in
    // slot 3 of Items.
    for (int i = 1; i <= MaxItems; ++i) {
      if (c_.Items[i]) Item("Items[" + std::to_string(i) + "]", *c_.Items[i]);
      if (c_.ItemsSetAside[i])
        Item("ItemsSetAside[" + std::to_string(i) + "]", *c_.ItemsSetAside[i]);
    }
    for (int e = 1; e <= MaxExpertSlots; ++e)
      if (c_.Experts[e]) Expert("Experts[" + std::to_string(e) + "]", *c_.Experts[e]);
    for (int e = 1; e <= MaxExperts; ++e)
      if (c_.ExpertsSetAside[e])
        Expert("ExpertsSetAside[" + std::to_string(e) + "]", *c_.ExpertsSetAside[e]);
    Put("ExpertCount", c_.ExpertCount);
    Put("DmCounter", c_.DmCounter);
    Put("ItemFilterOn", c_.ItemFilterOn);
    Put("ExpertFilterOn", c_.ExpertFilterOn);
    // Only entries other than 0 are written, so a missing AssessMap line means 0.
    for (int i = 0; i <= MaxItems; ++i)
      if (c_.AssessMap[i] != 0) Put("AssessMap[" + std::to_string(i) + "]", c_.AssessMap[i]);
    // Tells only whether the case uses its own map, as the address itself would differ between a
    // case and its copy.
    Put("ActiveMap", c_.ActiveMap == &c_.AssessMap ? "AssessMap" : "other");
    Put("ValueSnapshot.Count", c_.ValueSnapshot.Count);
    Put("ValueSnapshot.size", c_.ValueSnapshot.Size());
    // With a size of 0 the body does not run, so Values is not dereferenced then.
    for (std::size_t k = 0; k < c_.ValueSnapshot.Size(); ++k)
      Real("ValueSnapshot[" + std::to_string(k) + "]", (*c_.ValueSnapshot.Values)[k]);
    Settings(c_.Settings);
    for (int i = 0; i <= MaxItems; ++i)
      if (c_.RobustHiddenItems[i])
        Put("RobustHiddenItems[" + std::to_string(i) + "]", WhereItem(c_.RobustHiddenItems[i]));
    Put("CheckedExpert", c_.CheckedExpert);
    Put("CheckedSlot", c_.CheckedSlot);
  }

  const TCase& c_;
  std::vector<std::string> lines_;
};

}  // namespace

// The temporary Dumper lives until the end of the expression, and the lines returned hold no
// reference to the case.
std::vector<std::string> CaseDump(const TCase& c) { return Dumper(c).Lines(); }

std::string DumpDifferences(const std::vector<std::string>& a, const std::vector<std::string>& b,
                            std::size_t limit) {
  std::string out;
  std::size_t shown = 0;
  // Takes the longer length so that the surplus lines of either dump are reported against
  // "(none)".
  const std::size_t n = std::max(a.size(), b.size());
  // Only differing lines count towards the limit, and the scan ends without saying how many more
  // there are.
  for (std::size_t i = 0; i < n && shown < limit; ++i) {
    const std::string* x = i < a.size() ? &a[i] : nullptr;
    const std::string* y = i < b.size() ? &b[i] : nullptr;
    if (x && y && *x == *y) continue;
    out += "  line " + std::to_string(i) + ": " + (x ? *x : "(none)") + "  vs  " +
           (y ? *y : "(none)") + "\n";
    ++shown;
  }
  // Added even when the limit has cut the list short: unequal lengths hint that many of the lines
  // above differ by a shift and not in value.
  if (a.size() != b.size())
    out += "  " + std::to_string(a.size()) + " lines vs " + std::to_string(b.size()) + "\n";
  return out;
}

}  // namespace orvane::test
