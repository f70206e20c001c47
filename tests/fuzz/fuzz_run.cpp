// A case read from arbitrary bytes, checked, and, when the check lets it run,
// one RUN with global weights and DM optimisation, one with equal weights and
// one more run chosen by the input's bytes (weights, Inf and Chi2 Old or New,
// overshoot, discrepancy, Bayesian updates, a robustness analysis), through
// the run window's logic. The input is the assessments file, then a line
// "#####", then the realisations file. Whatever the numbers, nothing may
// crash, hang or trip a sanitizer, the case must keep its slot invariants,
// and every run either gives valid results (ranges that hold their values,
// DM quantiles that do not decrease, no information below 0, finite scores)
// or is refused before the results: the engine's last check of its results
// refusing a run means a fault that slipped through. The batch program's
// output (its JSON, reports, exports and range graphs) is made after each run.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "case/Utils.h"
#include "case/ViewState.h"
#include "engine/ResultChecks.h"
#include "run/RunDlg.h"

using namespace orvane;

namespace {

bool NonNegative(float x) { return std::isfinite(x) && x >= 0; }

void CheckRobustness(const TCase& c) {
  auto check = [](const TRobustRec& r) {
    for (const float x : {r.RelInfoToDmTotal, r.RelInfoToDmRealiz, r.RelInfoTotal, r.RelInfoRealiz,
                          r.CombinedScore})
      fuzz::Require(NonNegative(x), "robustness values are numbers, not below 0");
  };
  if (c.Settings.RobustnessOnExperts) {
    for (int e = 1; e <= c.ExpertCount && c.Experts[e]; ++e) check(c.Experts[e]->Robust);
  } else {
    for (int i = 1; i <= MaxItems && c.Items[i]; ++i)
      if (IsSeedItem(*c.Items[i])) check(c.Items[i]->Robust);
  }
}

// After a run: its results are valid, or it was refused for a reason other
// than results that came out invalid.
void CheckRun(TCase& c, TRunDlg& dlg, bool ok, bool robustness) {
  if (!ok) {
    fuzz::Require(dlg.LastCode != ErrInvalidResult, dlg.LastMessage.c_str());
    return;
  }
  // A robustness analysis leaves the marks of its last reduced run on the
  // assessments; the full run's are those a check gives.
  if (robustness) {
    CheckAll(c);
    CheckRobustness(c);
  }
  if (const auto bad = FindInvalidResult(c, dlg.Engine())) {
    static std::string what;
    what = bad->Rule + " (record " + std::to_string(bad->Expert) + ", item " +
           std::to_string(bad->Item) + ")";
    fuzz::Require(false, what.c_str());
  }
}

// The third run's settings, from the input's bytes (FNV-1a), so that
// mutations reach every kind.
struct TChoice {
  std::uint32_t bits;
  int Pick(int n) {
    const int v = static_cast<int>(bits % static_cast<std::uint32_t>(n));
    bits /= static_cast<std::uint32_t>(n);
    return v;
  }
};

TChoice ChoiceOf(std::string_view bytes) {
  std::uint32_t h = 2166136261u;
  for (const char ch : bytes) h = (h ^ static_cast<unsigned char>(ch)) * 16777619u;
  return {h};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  constexpr std::string_view kSeparator = "\n#####\n";
  const std::size_t cut = bytes.find(kSeparator);
  const std::string_view dtt = bytes.substr(0, cut);
  const std::string_view rls =
      cut == std::string_view::npos ? std::string_view() : bytes.substr(cut + kSeparator.size());

  TCase c;
  std::vector<TCaseWarning> warnings;
  if (!fuzz::ReadPair(c, dtt, rls, &warnings)) return 0;  // a failed open keeps no case
  TViewState view;
  TRunListener listener;
  if (!CalculateCheckPassed(CalculateCheck(c, &listener))) return 0;

  TRunDlg dlg(c, view, &listener);
  dlg.Activate();
  dlg.NewWeight(WeightGlobal);
  dlg.SetDmOptimisation(true);
  bool ran = dlg.RunCase();
  CheckRun(c, dlg, ran, false);
  fuzz::CheckInvariants(c, true);
  fuzz::ProduceBatchOutput(c, warnings, ran);
  dlg.NewWeight(WeightEqual);
  dlg.SetDmOptimisation(false);
  ran = dlg.RunCase();
  CheckRun(c, dlg, ran, false);
  fuzz::CheckInvariants(c, true);
  fuzz::ProduceBatchOutput(c, warnings, ran);

  TChoice choice = ChoiceOf(bytes);
  constexpr Int16 kMethods[] = {WeightGlobal, WeightEqual, WeightItem};
  const Int16 method = kMethods[choice.Pick(3)];
  dlg.NewWeight(method);
  dlg.SetDmOptimisation(method != WeightEqual);
  dlg.SetInfNew(choice.Pick(4) != 0);
  dlg.SetChi2New(choice.Pick(4) != 0);
  constexpr const char* kOvershoots[] = {"0.1", "0.01", "1", "100"};
  dlg.IntRangeText = kOvershoots[choice.Pick(4)];
  dlg.DiscrBox = choice.Pick(2) != 0;
  if (choice.Pick(3) == 0) dlg.SetBayesianUpdates(true);
  // A robustness analysis reruns the engine once per expert or seed item:
  // on the full-size seeds that would take minutes under the sanitizers.
  int items = 0;
  while (items < MaxItems && c.Items[items + 1]) ++items;
  const bool small = c.ExpertCount * items <= 400;
  switch (small ? choice.Pick(4) : 3) {
    case 0:
      ran = dlg.RobustnessOnItems();
      CheckRun(c, dlg, ran, true);
      break;
    case 1:
      ran = dlg.RobustnessOnExperts();
      CheckRun(c, dlg, ran, true);
      break;
    default:
      ran = dlg.RunCase();
      CheckRun(c, dlg, ran, false);
  }
  fuzz::CheckInvariants(c, true);
  fuzz::ProduceBatchOutput(c, warnings, ran);
  return 0;
}
