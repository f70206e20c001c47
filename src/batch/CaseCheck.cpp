#include "batch/CaseCheck.h"

#include "case/Utils.h"
#include "run/CheckMessages.h"
#include "run/RunDlg.h"

namespace orvane {

namespace {

bool IsActive(const TCase& c, const TExpertRec& x) { return !(x.Filtered && c.ExpertFilterOn); }

// CheckExpert as RUN asks it of each active expert, without the counts it
// adds: they are the Calculate check's.
int ValidAssessmentsOf(TCase& c, int e) {
  TExpertRec& x = *c.Experts[e];
  const auto valid = x.ValidCount;
  const auto seeds = x.SeedCount;
  const auto seedAssessments = c.Settings.SeedAssessCount;
  const auto checkedSlot = c.CheckedSlot;
  const int n = CheckExpert(c, e);
  x.ValidCount = valid;
  x.SeedCount = seeds;
  c.Settings.SeedAssessCount = seedAssessments;
  c.CheckedSlot = checkedSlot;
  return n;
}

TCaseWarning RunRefusal(const std::string& message) {
  return {TWarningKind::RunRefusal, "", 0, "",
          "a run with global or item weights (the default) is refused: " + message};
}

}  // namespace

TCaseCheckResult CheckCaseForRun(TCase& c) {
  TCaseCheckResult r;
  std::string message;
  const Int16 check = CalculateCheck(c, nullptr, &message);
  if (!CalculateCheckPassed(check)) {
    r.Code = check == CalculateNoExperts ? CalculateNoExperts : BatchCheckCode(check);
    r.Message = message;
    return r;
  }
  r.Experts = c.ExpertCount;
  for (int i = 1; i <= MaxItems && c.Items[i]; ++i) r.Items = i;
  r.SeedItems = c.Settings.SeedItemCount;
  r.SeedAssessments = c.Settings.SeedAssessCount;
  bool anyActive = false;
  for (int e = 1; e <= c.ExpertCount && c.Experts[e]; ++e) {
    r.ValidAssessments += c.Experts[e]->ValidCount;
    anyActive = anyActive || IsActive(c, *c.Experts[e]);
  }
  // Every weight method refuses a case whose experts are all filtered out.
  if (!anyActive) {
    r.Code = RunRefusedNoActiveExperts;
    r.Message = "Empty ExpertsData list or no active experts found";
    return r;
  }
  r.Passed = true;
  if (const std::string few = CalculateCheckWarning(c, check); !few.empty()) {
    const std::string prefix = "Warning: ";
    r.Warnings.push_back({TWarningKind::FewSeeds, "", 0, "",
                          few.rfind(prefix, 0) == 0 ? few.substr(prefix.size()) : few});
  }
  // What RUN refuses under global and item weights, in the order it asks.
  if (c.Settings.SeedAssessCount == 0) {
    r.Warnings.push_back(
        RunRefusal("Global and Item Weights require non-empty set of realisations"));
    return r;
  }
  for (int e = 1; e <= c.ExpertCount && c.Experts[e]; ++e) {
    const TExpertRec& x = *c.Experts[e];
    if (!IsActive(c, x) || ValidAssessmentsOf(c, e) >= 1) continue;
    r.Warnings.push_back(RunRefusal("Expert `" + x.Id.str() +
                                    "` has negative or non-increasing assessments or no "
                                    "realisations for them"));
  }
  return r;
}

}  // namespace orvane
