/*
 * Decides whether a loaded case can be run and turns the outcome into a JSON document. One
 * TCaseCheckResult passes through the steps: CheckCaseForRun fills it from the Calculate check,
 * RunAfterCheck makes the run and may turn a pass into a failure, and CheckJson writes it out.
 * RunAfterCheck relies on Passed, so it has to come second. Messages and warnings stay in the
 * case's 8-bit text until the JSON is built, where they become UTF-8.
 */
#include "batch/CaseCheck.h"

#include <algorithm>

#include "batch/BatchRun.h"
#include "case/Utils.h"
#include "run/CheckMessages.h"
#include "run/RunDlg.h"

namespace orvane {

namespace {

// The Filtered mark counts only while the case's filter is on; with the filter off a marked expert
// still takes part.
bool IsActive(const TCase& c, const TExpertRec& x) { return !(x.Filtered && c.ExpertFilterOn); }

// CheckExpert as RUN asks it of each active expert, without the counts it
// adds: they are the Calculate check's.
int ValidAssessmentsOf(TCase& c, int e) {
  // x refers to the record that CheckExpert works on, so the counts are copied as values before
  // the call and written back after it. Without that, asking again here would change the totals
  // that the case keeps.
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
    // On this return Counted is still false, so CheckJson writes the counts as null rather than as
    // zeros.
    r.Code = check == CalculateNoExperts ? CalculateNoExperts : BatchCheckCode(check);
    r.Message = message;
    return r;
  }
  r.Counted = true;
  r.Experts = c.ExpertCount;
  // Slots are filled from 1 without gaps, so the last filled one is the number of items: slots 1
  // to 3 filled and 4 empty give 3. The bound is tested before the slot is read.
  for (int i = 1; i <= MaxItems && c.Items[i]; ++i) r.Items = i;
  r.SeedItems = c.Settings.SeedItemCount;
  bool anyActive = false;
  // -1 means that no active expert has been seen yet; 0 would not do, being a possible seed count.
  // Active experts with 5, 3 and 4 seeds give 3, and a filtered one with 1 leaves that alone.
  r.CalibrationSeedCount = -1;
  for (int e = 1; e <= c.ExpertCount && c.Experts[e]; ++e) {
    const TExpertRec& x = *c.Experts[e];
    // Added before the filter is asked, so this total includes filtered experts, unlike the seed
    // assessments below.
    r.ValidAssessments += x.ValidCount;
    if (!IsActive(c, x)) continue;
    anyActive = true;
    r.SeedAssessments += x.SeedCount;
    if (r.CalibrationSeedCount < 0 || x.SeedCount < r.CalibrationSeedCount)
      r.CalibrationSeedCount = x.SeedCount;
  }
  r.CalibrationSeedCount = std::max(r.CalibrationSeedCount, 0);
  // Every weight method refuses a case whose experts are all filtered out.
  if (!anyActive) {
    r.Code = RunRefusedNoActiveExperts;
    r.Message = "Empty ExpertsData list or no active experts found";
    return r;
  }
  // The case passes from here on: what follows adds warnings, which fail a check only in CheckJson
  // under strict.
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
    // Without seed assessments one warning covers the case, and the experts are not asked one by
    // one.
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

void RunAfterCheck(TCase& c, const TBatchRunOptions& o, TCaseCheckResult& r) {
  if (!r.Passed) {
    // The settings are filled in although no run is made, so the document of a failed check still
    // shows them.
    r.Settings = RunSettingsJson(c, o);
    return;
  }
  TViewState view;
  const TBatchRunResult run = PerformBatchRun(c, view, o);
  r.Settings = run.Settings;
  // The method is read from the case after the run. Under other weights the refusals stay, since
  // the run did not put them to the test.
  r.RunMade = true;
  // Made with global or item weights, the run says itself what they refuse.
  if (c.Settings.WeightMethod == WeightGlobal || c.Settings.WeightMethod == WeightItem)
    std::erase_if(r.Warnings,
                  [](const TCaseWarning& w) { return w.Kind == TWarningKind::RunRefusal; });
  r.RunCode = run.Code;
  r.RunMessage = FailureMessage(run.Code, run.Message);
  if (!run.Ok) {
    r.Passed = false;
    r.Code = run.Code;
    r.Message = r.RunMessage;
    return;
  }
  r.SigLevel = c.Settings.SigLevelInForce;
  const nlohmann::ordered_json& results = run.Results;
  // The results hold UTF-8, while a warning holds the case's bytes. The message is turned back
  // here because WarningJson encodes it again; otherwise a character above 127 would be encoded
  // twice.
  if (results.contains("optimisation_stop") && results["optimisation_stop"].is_object())
    r.Warnings.push_back(
        {TWarningKind::OptimisationStop, "", 0, "",
         Latin1FromUtf8(results["optimisation_stop"]["message"].get<std::string>())});
}

namespace {

nlohmann::ordered_json WarningJson(const TCaseWarning& w) {
  nlohmann::ordered_json j;
  j["file"] = w.File.empty() ? nlohmann::ordered_json(nullptr)
                             : nlohmann::ordered_json(Latin1ToUtf8(w.File));
  j["line"] = w.Line > 0 ? nlohmann::ordered_json(w.Line) : nlohmann::ordered_json(nullptr);
  j["field"] = w.Field.empty() ? nlohmann::ordered_json(nullptr)
                               : nlohmann::ordered_json(Latin1ToUtf8(w.Field));
  j["text"] = Latin1ToUtf8(w.Text);
  j["line_text"] = Latin1ToUtf8(WarningLine(w));
  return j;
}

}  // namespace

nlohmann::ordered_json CheckJson(const TProvenance& p, const TCaseCheckResult& r, bool strict,
                                 const std::vector<TCaseWarning>& readerWarnings) {
  using Json = nlohmann::ordered_json;
  Json settings = r.Settings.is_object() ? r.Settings : Json::object();
  settings["strict"] = strict;
  Json j = DocumentHead(p, settings);
  const std::size_t warnings = readerWarnings.size() + r.Warnings.size();
  // Strict refuses only a check that passed, so a failed one keeps its own code and message. One
  // reader warning and two of the check give "Refused by --strict: 3 warnings", with passed false,
  // while r itself stays as it was.
  const bool refusedByStrict = r.Passed && strict && warnings > 0;
  j["error"] = r.Passed ? (refusedByStrict ? BatchStrictRefused : RunOk) : r.Code;
  j["message"] = Latin1ToUtf8(r.Passed ? (refusedByStrict
                                              ? "Refused by --strict: " + std::to_string(warnings) +
                                                    (warnings == 1 ? " warning" : " warnings")
                                              : std::string())
                                       : FailureMessage(r.Code, r.Message));
  j["passed"] = r.Passed && !refusedByStrict;
  Json counts;
  counts["experts"] = r.Counted ? Json(r.Experts) : Json(nullptr);
  counts["items"] = r.Counted ? Json(r.Items) : Json(nullptr);
  counts["seed_items"] = r.Counted ? Json(r.SeedItems) : Json(nullptr);
  counts["valid_assessments"] = r.Counted ? Json(r.ValidAssessments) : Json(nullptr);
  counts["seed_assessments"] = r.Counted ? Json(r.SeedAssessments) : Json(nullptr);
  counts["calibration_seed_count"] = r.Counted ? Json(r.CalibrationSeedCount) : Json(nullptr);
  j["counts"] = std::move(counts);
  Json run;
  if (r.RunMade) {
    run["error"] = r.RunCode;
    run["message"] = Latin1ToUtf8(r.RunMessage);
    // The level is copied into the result only after a successful run, so a failed run shows null
    // instead of the initial 0.
    run["significance_level"] = r.RunCode == RunOk ? JsonFloat(r.SigLevel) : Json(nullptr);
  }
  j["run"] = r.RunMade ? std::move(run) : Json(nullptr);
  Json list = Json::array();
  for (const TCaseWarning& w : readerWarnings) list.push_back(WarningJson(w));
  for (const TCaseWarning& w : r.Warnings) list.push_back(WarningJson(w));
  j["warnings"] = std::move(list);
  return j;
}

}  // namespace orvane
