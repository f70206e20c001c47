/*
 * Runs cross-validation and the comparison of weight methods for batch use, and turns their
 * results into JSON documents and CSV tables. Training sizes are parsed from text into ranges
 * whose ends may count back from the number of seed items, and become plain sizes once that number
 * is known. Cross-validation looks for a refusal first, then makes a full run on the caller's
 * case, and then splits the seed items with the settings that run left there. The comparison
 * applies its options through a run dialog and works from that. The writers only read the results:
 * a value that does not exist is null in JSON and an empty cell in CSV.
 */
#include "batch/BatchAnalyses.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "case/CLocale.h"
#include "case/Utils.h"
#include "run/RunDlg.h"
#include "run/RunFields.h"

namespace orvane {

namespace {

using Json = nlohmann::ordered_json;

// Ids, names and messages are 8-bit text; the JSON takes each byte as the
// Latin-1 character of its code, as the run's JSON does.
Json Text(std::string_view bytes) { return Latin1ToUtf8(bytes); }

// Reads one end of a range: a number, N, or N- and a number, with N in either letter case. `12`
// gives Value 12 and `n-3` gives FromSeeds with Value 3. Spaces inside, as in `N - 3`, are
// refused.
std::optional<TSizeEnd> ParseEnd(std::string_view t) {
  TSizeEnd end;
  if (!t.empty() && (t[0] == 'N' || t[0] == 'n')) {
    end.FromSeeds = true;
    t.remove_prefix(1);
    if (t.empty()) return end;
    if (t[0] != '-') return std::nullopt;
    t.remove_prefix(1);
  }
  if (t.empty()) return std::nullopt;
  const auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), end.Value);
  // from_chars stops at the first character it cannot use and accepts a minus sign, so `3x` is
  // caught by the pointer test and `-3` or `N--3` by the sign test. A number too large for the
  // type comes back as an error code.
  if (ec != std::errc() || ptr != t.data() + t.size() || end.Value < 0) return std::nullopt;
  return end;
}

// With 10 seed items N-3 is 7. With 2 it is -1: the result is not held to a valid size here, and
// ResolveTrainSizes passes such a size on to be refused.
int ValueOf(const TSizeEnd& e, int n) { return e.FromSeeds ? n - e.Value : e.Value; }

// Writes an end in the form ParseEnd reads, so that a message can quote the range as it was typed.
std::string EndText(const TSizeEnd& e) {
  if (!e.FromSeeds) return std::to_string(e.Value);
  return e.Value == 0 ? std::string("N") : "N-" + std::to_string(e.Value);
}

Json SummaryJson(const TSummary& s) {
  Json j;
  j["count"] = s.Count;
  // Without values there is nothing to average, so the statistics are null while the count stays
  // 0.
  const bool any = s.Count > 0;
  j["mean"] = any ? JsonFloat(s.Mean) : Json(nullptr);
  j["median"] = any ? JsonFloat(s.Median) : Json(nullptr);
  j["sd"] = any ? JsonFloat(s.Sd) : Json(nullptr);
  j["min"] = any ? JsonFloat(s.Min) : Json(nullptr);
  j["max"] = any ? JsonFloat(s.Max) : Json(nullptr);
  return j;
}

// A decision maker's test scores; null each for a split whose training run
// failed.
Json ScoresJson(const TTestScores* t) {
  Json j;
  j["calibration"] = t ? JsonFloat(t->Calibration) : Json(nullptr);
  j["information"] = t ? JsonFloat(t->Information) : Json(nullptr);
  j["combined"] = t ? JsonFloat(t->Combined) : Json(nullptr);
  return j;
}

// The array's order is calibration, information, combined; CrossValCsv relies on the same order
// when it labels its rows.
Json TripleJson(const TSummary (&s)[3]) {
  Json j;
  j["calibration"] = SummaryJson(s[0]);
  j["information"] = SummaryJson(s[1]);
  j["combined"] = SummaryJson(s[2]);
  return j;
}

// A decision maker's test scores in a split, with the test items it was
// scored on; the scores null where there are none.
Json SplitScoresJson(const TSplitResult& r, const TTestScores& t) {
  Json j = ScoresJson(r.Ok() && t.Items > 0 ? &t : nullptr);
  // A count of 0 stays a number for a split that ran, which tells it apart from a split whose
  // training run failed, where it is null.
  j["scored_items"] = r.Ok() ? Json(t.Items) : Json(nullptr);
  return j;
}

Json SplitJson(const TSplitResult& r, std::size_t number, const std::vector<std::string>& ids) {
  Json j;
  j["split"] = number;
  Json test = Json::array();
  // r.Test holds positions in `ids`, not ids, and the lookup is unchecked, so `ids` must be the
  // list the splits were made from.
  for (const int t : r.Test) test.push_back(Text(ids[static_cast<std::size_t>(t)]));
  j["test_items"] = std::move(test);
  j["error"] = r.Code;
  j["message"] = Text(SplitMessage(r));
  // The two conditions are kept apart: the level and the number of weighted experts need only a
  // training run that worked, the ratios need a scored split.
  const bool ok = r.Ok();
  const bool scored = r.Scored();
  j["significance_level"] = ok ? JsonFloat(r.SigLevel) : Json(nullptr);
  j["experts_with_weight"] = ok ? Json(r.WeightedExperts) : Json(nullptr);
  j["scored"] = scored;
  j["performance"] = SplitScoresJson(r, r.Performance);
  j["equal"] = SplitScoresJson(r, r.Equal);
  Json ratios;
  ratios["calibration"] = scored ? JsonFloat(r.CalibrationRatio) : Json(nullptr);
  ratios["information"] = scored ? JsonFloat(r.InformationRatio) : Json(nullptr);
  ratios["combined"] = scored ? JsonFloat(r.CombinedRatio) : Json(nullptr);
  j["ratios"] = std::move(ratios);
  return j;
}

Json SizeJson(const TTrainSizeResult& s, const std::vector<std::string>& ids) {
  Json j;
  j["train"] = s.Train;
  j["test"] = s.Test;
  j["possible_splits"] = JsonCount(s.PossibleSplits);
  j["sampled"] = s.Sampled;
  j["seed"] = s.Sampled ? Json(s.Seed) : Json(nullptr);
  // Counts each entry of Splits, including those whose training run failed; `failed` and
  // `unscored` are reported beside it.
  j["splits_run"] = s.Splits.size();
  j["failed"] = s.Failed;
  j["unscored"] = s.Unscored;
  Json totals;
  totals["performance_higher"] = s.PerformanceHigher;
  totals["calibration_ratio"] = SummaryJson(s.CalibrationRatio);
  totals["information_ratio"] = SummaryJson(s.InformationRatio);
  totals["combined_ratio"] = SummaryJson(s.CombinedRatio);
  totals["performance"] = TripleJson(s.Performance);
  totals["equal"] = TripleJson(s.Equal);
  j["totals"] = std::move(totals);
  Json splits = Json::array();
  // Splits are numbered from 1 here and in crossval_splits.csv, so a split can be found in both.
  for (std::size_t i = 0; i < s.Splits.size(); ++i)
    splits.push_back(SplitJson(s.Splits[i], i + 1, ids));
  j["splits"] = std::move(splits);
  return j;
}

// The run's settings without the weight method and the optimisation, which
// each row chooses.
Json CompareSettings(const TCase& c, const TBatchRunOptions& o) {
  // Assigning to a key that is already present keeps its place in an ordered document, so the
  // overwritten settings do not move to the end. A negative significance level is written as 0.
  Json s = RunSettingsJson(c, o);
  s["weights"] = nullptr;
  s["optimisation"] = nullptr;
  // The rows without optimisation run at the typed level.
  s["alpha"] = JsonFloat(std::max(0.0f, c.Settings.SignificanceLevel));
  s["user_weights"] = nullptr;
  return s;
}

// Leaves Settings for the caller to fill and Comparison without rows.
TBatchCompare CompareRefused(TRunCode code, std::string message) {
  TBatchCompare r;
  r.Code = code;
  r.Message = std::move(message);
  return r;
}

}  // namespace

// Reads a comma-separated list of sizes and ranges: `2, 4..N-1` gives the ranges 2..2 and 4..N-1.
// One bad part refuses the whole text. N stays symbolic, since the number of seed items is not
// known here.
std::optional<std::vector<TSizeRange>> ParseTrainSizes(const std::string& text) {
  std::vector<TSizeRange> ranges;
  std::string_view rest = TrimSpaces(text);
  if (rest.empty()) return std::nullopt;
  while (true) {
    const std::size_t comma = rest.find(',');
    const std::string_view part = TrimSpaces(rest.substr(0, comma));
    const std::size_t dots = part.find("..");
    TSizeRange r;
    const auto first = ParseEnd(TrimSpaces(part.substr(0, dots)));
    if (!first) return std::nullopt;
    r.First = r.Last = *first;
    if (dots != std::string_view::npos) {
      // All that follows the first `..` must be a single end, so `1..2..3` is refused, and so is
      // `4..` with nothing after it.
      const auto last = ParseEnd(TrimSpaces(part.substr(dots + 2)));
      if (!last) return std::nullopt;
      r.Last = *last;
    }
    ranges.push_back(r);
    if (comma == std::string_view::npos) break;
    // After a trailing comma the rest is empty and the next pass refuses it, as it does the gap in
    // `3,,5`.
    rest = rest.substr(comma + 1);
  }
  return ranges;
}

// Gives the sizes in the order typed, each once: for 10 seed items `8..N-1, 2, 8` becomes 8, 9, 2.
// `message` is set only when nothing is returned.
std::optional<std::vector<int>> ResolveTrainSizes(const std::vector<TSizeRange>& ranges, int n,
                                                  std::string& message) {
  std::vector<int> sizes;
  for (const TSizeRange& r : ranges) {
    const int first = ValueOf(r.First, n);
    const int last = ValueOf(r.Last, n);
    // A range can be empty for one case and fine for another: N-2..5 is 8..5 for 10 seed items but
    // 3..5 for 5. The message therefore gives both the typed ends and their values.
    if (last < first) {
      message = "The training sizes " + EndText(r.First) + ".." + EndText(r.Last) + " are " +
                std::to_string(first) + ".." + std::to_string(last) + " for " + std::to_string(n) +
                " seed items: an empty range";
      return std::nullopt;
    }
    // A range reaching outside 1..n-1 ends with its first size there, which
    // the cross-validation refuses: a range of millions is never walked.
    for (int k = first; k <= last; ++k) {
      if (std::find(sizes.begin(), sizes.end(), k) == sizes.end()) sizes.push_back(k);
      // The size is added before this test, so the list carries the offending size to the refusal.
      // For 10 seed items 8..2000000 returns 8, 9, 10, and ranges after it are not looked at.
      if (k < 1 || k > n - 1) return sizes;
    }
  }
  return sizes;
}

// Empty for a split that worked. A failure gets the engine's text for its code or, where there is
// none, a sentence with the code's number, so that the code is still explained in the report.
std::string SplitMessage(const TSplitResult& r) {
  if (r.Ok()) return {};
  const std::string text = EngineErrorMessage(r.Code, 0.0f, r.SigLevelHigh,
                                              r.Problem ? &*r.Problem : nullptr, &r.Failure);
  if (!text.empty()) return std::string(TrimSpaces(text));
  return "The training run stopped with code " + std::to_string(r.Code);
}

namespace {

// The settings the options give a case, before anything runs: for the
// document of a command refused before its run. The case is not run after.
void SettingsOfOptions(TCase& c, const TBatchRunOptions& o) {
  // An option left unset keeps the case's own value, and so does text that does not parse.
  // Optimisation and Bayesian updates are plain flags without an unset state, so they are
  // overwritten each time.
  TRunSettings& s = c.Settings;
  if (o.WeightMethod) s.WeightMethod = *o.WeightMethod;
  s.DmOptimisation = !o.NoOptimisation;
  if (o.ChiSquareNew) s.ChiSquareNew = *o.ChiSquareNew;
  if (o.InfoNew) s.InfoNew = *o.InfoNew;
  s.BayesianUpdates = o.BayesianUpdates;
  if (o.SignificanceLevel) {
    const TSignLevelText level = ParseSignLevelText(*o.SignificanceLevel);
    if (level.kind == TSignLevelText::Level) s.SignificanceLevel = level.value;
  }
  if (o.CalibrationPower)
    if (const auto v = CalibrationPowerValue(*o.CalibrationPower)) s.CalibrationPower = *v;
  if (o.IntrinsicRange)
    if (const auto v = IntrinsicRangeValue(*o.IntrinsicRange)) s.IntrinsicRange = *v;
}

// The training sizes of the options for n seed items, or the refusal.
std::optional<std::vector<int>> TrainSizesOf(const TBatchCrossValOptions& o, int n,
                                             TCrossValidation& refusal) {
  // Without a list there is exactly one size, worked out from the fraction. `refusal` is written
  // only when a list cannot be resolved, so otherwise the caller's code stays as it was.
  if (!o.Train) return std::vector<int>{TrainSizeOfFraction(o.TrainFraction, n)};
  std::string message;
  auto sizes = ResolveTrainSizes(*o.Train, n, message);
  if (!sizes) {
    refusal.Code = CrossValBadTrainSize;
    refusal.Message = message;
  }
  return sizes;
}

}  // namespace

TBatchCrossVal PerformBatchCrossValidation(TCase& c, TViewState& view,
                                           const TBatchCrossValOptions& o) {
  TBatchCrossVal r;
  // Replaces the whole of r.Settings, so `train` has to be filled in after this call; until then
  // it is null. `train_fraction` is null when a list of sizes was given, because the fraction is
  // not used then.
  auto settings = [&r, &o](Json run) {
    r.Settings = std::move(run);
    r.Settings["train"] = nullptr;
    r.Settings["train_fraction"] = o.Train ? Json(nullptr) : Json(o.TrainFraction);
    r.Settings["max_splits"] = o.CrossVal.MaxSplits;
    r.Settings["seed"] = o.CrossVal.Seed;
  };
  // What refuses cross-validation refuses it before any run.
  const int n = CrossValSeedCount(c);
  // The refusal test needs the weight method and Bayesian updates as the options will set them, so
  // they are laid over a copy and the case stays untouched until it is known whether a run
  // follows.
  TRunSettings planned = c.Settings;
  if (o.Run.WeightMethod) planned.WeightMethod = *o.Run.WeightMethod;
  planned.BayesianUpdates = o.Run.BayesianUpdates;
  TCrossValOptions cv = o.CrossVal;
  // Asked first without sizes, then with them: a reason that has nothing to do with sizes is
  // reported ahead of a bad size. When the sizes cannot be resolved, TrainSizesOf has already put
  // its refusal into r.CrossVal.
  r.CrossVal = CrossValRefusal(planned, n, {});
  if (r.CrossVal.Code == RunOk) {
    if (const auto sizes = TrainSizesOf(o, n, r.CrossVal)) {
      cv.TrainSizes = *sizes;
      r.CrossVal = CrossValRefusal(planned, n, cv.TrainSizes);
    }
  }
  if (r.CrossVal.Code != RunOk) {
    // No run has applied the options, so they are put into the case by hand; otherwise the refused
    // document would show the case's former settings.
    SettingsOfOptions(c, o.Run);
    settings(RunSettingsJson(c, o.Run));
    if (!cv.TrainSizes.empty()) r.Settings["train"] = cv.TrainSizes;
    return r;
  }

  r.FullRunMade = true;
  r.Run = PerformBatchRun(c, view, o.Run);
  settings(r.Run.Settings);
  // A run that failed before reaching the engine ends the command with its own code. A failure
  // inside the engine does not: the splits are still tried, and the full run's error is reported
  // beside them.
  if (!r.Run.Ok && !FailedInTheEngine(r.Run.Code)) {
    r.CrossVal.Code = r.Run.Code;
    r.CrossVal.Message = r.Run.Message;
    return r;
  }
  // Read only now, because these are the settings as the full run left them in the case.
  const TRunSettings& s = c.Settings;
  r.WeightMethod = s.WeightMethod;
  r.Optimised = s.DmOptimisation;
  if (r.Run.Ok) {
    r.SigLevel = s.SigLevelInForce;
    // The decision maker is read from slot ExpertCount + 1, and only after a run that worked. Its
    // unnormalised weight serves as the combined score.
    const TExpertRec& dm = *c.Experts[c.ExpertCount + 1];
    r.FullDm = {dm.Calibration, dm.MeanInfoRealiz, dm.UnnormWeight, dm.SeedCount};
  }
  r.Settings["train"] = cv.TrainSizes;
  TEngine eng;
  // The name is cut to ExpertIdLen characters, and is empty when the options give none.
  eng.DmName = o.Run.DmName ? o.Run.DmName->substr(0, ExpertIdLen) : std::string();
  r.CrossVal = CrossValidate(c, eng, cv);
  return r;
}

nlohmann::ordered_json CrossValJson(const TProvenance& p, const TBatchCrossVal& r) {
  Json j = DocumentHead(p, r.Settings);
  j["error"] = r.Code();
  j["message"] = Text(FailureMessage(r.Code(), r.Message()));
  // The full run has three states: not made, with `error` and `message` null; made but failed,
  // with its code and null scores; and made, with everything filled.
  Json full = ScoresJson(r.Run.Ok ? &r.FullDm : nullptr);
  full["significance_level"] = r.Run.Ok ? JsonFloat(r.SigLevel) : Json(nullptr);
  full["error"] = r.FullRunMade ? Json(r.Run.Code) : Json(nullptr);
  full["message"] =
      r.FullRunMade ? Json(Text(FailureMessage(r.Run.Code, r.Run.Message))) : Json(nullptr);
  j["full_run"] = std::move(full);
  const TCrossValidation& cv = r.CrossVal;
  const bool ran = cv.Code == RunOk;
  // Both lists are written even when cross-validation did not run, but empty, so a reader finds
  // the same keys in either case.
  Json seeds = Json::array();
  Json sizes = Json::array();
  if (ran) {
    for (const std::string& id : cv.SeedIds) seeds.push_back(Text(id));
    for (const TTrainSizeResult& s : cv.Sizes) sizes.push_back(SizeJson(s, cv.SeedIds));
  }
  j["seed_items"] = std::move(seeds);
  j["train_sizes"] = std::move(sizes);
  return j;
}

TBatchCompare PerformBatchCompare(TCase& c, TViewState& view, const TBatchRunOptions& o,
                                  TWorkCallback* work) {
  std::string checkMessage;
  // The case is checked before the run dialog is made on it. A case without experts keeps its own
  // code; the other failures go through BatchCheckCode.
  const Int16 check = CalculateCheck(c, nullptr, &checkMessage);
  if (!CalculateCheckPassed(check)) {
    TBatchCompare r = CompareRefused(
        check == CalculateNoExperts ? CalculateNoExperts : BatchCheckCode(check), checkMessage);
    r.Settings = CompareSettings(c, o);
    return r;
  }
  TRunDlg dlg(c, view);
  if (auto refused = ApplyBatchOptions(dlg, o)) {
    TBatchCompare r = CompareRefused(refused->Code, refused->Message);
    r.Settings = CompareSettings(c, o);
    return r;
  }
  TBatchCompare r;
  // The settings are recorded after the options were applied and before the comparison starts.
  r.Settings = CompareSettings(c, o);
  r.Comparison = CompareWeightMethods(c, dlg, work);
  // Only the code is carried over; CompareJson and its FailureMessage call make the text from it.
  r.Code = r.Comparison.Code;
  return r;
}

nlohmann::ordered_json CompareJson(const TProvenance& p, const TBatchCompare& r) {
  Json j = DocumentHead(p, r.Settings);
  j["error"] = r.Code;
  j["message"] = Text(FailureMessage(r.Code, r.Message));
  Json rows = Json::array();
  for (const TCompareRow& row : r.Comparison.Rows) {
    Json d;
    d["method"] = row.Method;
    d["weights"] = WeightMethodWord(row.WeightMethod);
    d["optimisation"] = row.Optimised;
    d["error"] = row.Code;
    d["message"] = Text(FailureMessage(row.Code, TrimSpaces(row.Message)));
    // A method that failed keeps its row with its error and null scores, so one failure does not
    // hide the other methods. The number of experts does not depend on the outcome and is written
    // either way.
    const bool ok = row.Ok();
    d["calibration"] = ok ? JsonFloat(row.Calibration) : Json(nullptr);
    d["mean_info_total"] = ok ? JsonFloat(row.InfoTotal) : Json(nullptr);
    d["mean_info_realization"] = ok ? JsonFloat(row.InfoRealiz) : Json(nullptr);
    d["combined_score"] = ok ? JsonFloat(row.Combined) : Json(nullptr);
    d["significance_level"] = ok ? JsonFloat(row.SigLevel) : Json(nullptr);
    d["experts_with_weight"] = ok ? Json(row.WeightedExperts) : Json(nullptr);
    d["experts"] = row.Experts;
    rows.push_back(std::move(d));
  }
  j["decision_makers"] = std::move(rows);
  return j;
}

namespace {

std::string Flag(bool on) { return on ? "true" : "false"; }

// The fields must keep the order of the crossval_totals.csv header, measure name second. As in
// SummaryJson, an empty summary shows its count of 0 and no statistics.
std::vector<std::string> SummaryFields(int train, const char* measure, const TSummary& x) {
  const bool any = x.Count > 0;
  return {CsvCount(train),
          measure,
          CsvCount(x.Count),
          any ? CsvNumber(x.Mean) : "",
          any ? CsvNumber(x.Median) : "",
          any ? CsvNumber(x.Sd) : "",
          any ? CsvNumber(x.Min) : "",
          any ? CsvNumber(x.Max) : ""};
}

}  // namespace

// A refused cross-validation gives no tables at all. Otherwise there are five: sizes, totals,
// splits, the full run and the settings, which are taken from `document` rather than from `r`.
std::vector<TCsvTable> CrossValCsv(const TBatchCrossVal& r, const Json& document) {
  if (!r.Ok()) return {};
  const TCrossValidation& cv = r.CrossVal;
  TCsvTable sizes{"crossval_sizes.csv",
                  {"train", "test", "possible_splits", "splits", "sampled", "seed", "failed",
                   "performance_higher", "unscored"},
                  {}};
  TCsvTable totals{"crossval_totals.csv",
                   {"train", "measure", "count", "mean", "median", "sd", "min", "max"},
                   {}};
  TCsvTable splits{"crossval_splits.csv",
                   {"train", "split", "test_items", "error", "message", "significance_level",
                    "experts_with_weight", "performance_calibration", "performance_information",
                    "performance_combined", "equal_calibration", "equal_information",
                    "equal_combined", "calibration_ratio", "information_ratio", "combined_ratio",
                    "performance_scored_items", "equal_scored_items"},
                   {}};
  for (const TTrainSizeResult& s : cv.Sizes) {
    sizes.Rows.push_back({CsvCount(s.Train), CsvCount(s.Test),
                          JsonCellText(JsonCount(s.PossibleSplits)),
                          CsvCount(static_cast<long long>(s.Splits.size())), Flag(s.Sampled),
                          s.Sampled ? std::to_string(s.Seed) : "", CsvCount(s.Failed),
                          CsvCount(s.PerformanceHigher), CsvCount(s.Unscored)});
    totals.Rows.push_back(SummaryFields(s.Train, "calibration_ratio", s.CalibrationRatio));
    totals.Rows.push_back(SummaryFields(s.Train, "information_ratio", s.InformationRatio));
    totals.Rows.push_back(SummaryFields(s.Train, "combined_ratio", s.CombinedRatio));
    const char* const kSides[2][3] = {
        {"performance_calibration", "performance_information", "performance_combined"},
        {"equal_calibration", "equal_information", "equal_combined"}};
    // With the three ratios above, each training size gets nine rows of totals: ratios, then
    // performance weights, then equal weights.
    for (int k = 0; k < 3; ++k)
      totals.Rows.push_back(SummaryFields(s.Train, kSides[0][k], s.Performance[k]));
    for (int k = 0; k < 3; ++k)
      totals.Rows.push_back(SummaryFields(s.Train, kSides[1][k], s.Equal[k]));
    for (std::size_t i = 0; i < s.Splits.size(); ++i) {
      const TSplitResult& x = s.Splits[i];
      std::string test;
      // The test items share one cell, their ids separated by single spaces, as in `Q1 Q4`.
      for (const int t : x.Test)
        test += (test.empty() ? "" : " ") + cv.SeedIds[static_cast<std::size_t>(t)];
      std::vector<std::string> row = {CsvCount(s.Train), CsvCount(static_cast<long long>(i + 1)),
                                      test, CsvCount(x.Code), SplitMessage(x)};
      // These thirteen cells follow the five above to fill the header's eighteen: level, experts,
      // six scores, three ratios and two item counts. The order of the pushes is the order of the
      // columns.
      if (x.Ok()) {
        row.push_back(CsvNumber(x.SigLevel));
        row.push_back(CsvCount(x.WeightedExperts));
        // A side with no scored test items leaves its three scores blank, though its item count is
        // still written as 0 further on.
        for (const TTestScores* t : {&x.Performance, &x.Equal})
          for (const float v : {t->Calibration, t->Information, t->Combined})
            row.push_back(t->Items > 0 ? CsvNumber(v) : std::string());
        for (const float v : {x.CalibrationRatio, x.InformationRatio, x.CombinedRatio})
          row.push_back(x.Scored() ? CsvNumber(v) : std::string());
        row.push_back(CsvCount(x.Performance.Items));
        row.push_back(CsvCount(x.Equal.Items));
      } else {
        // A failed split is padded with empty cells to the header's width, so its row has as many
        // columns as the others.
        row.resize(splits.Header.size());
      }
      splits.Rows.push_back(std::move(row));
    }
  }
  // The full run may have failed in the engine while the splits went on; its single row then holds
  // only the code and the message.
  const bool fullRan = r.Run.Ok;
  TCsvTable full{
      "crossval_full_run.csv",
      {"significance_level", "calibration", "information", "combined", "error", "message"},
      {{fullRan ? CsvNumber(r.SigLevel) : "", fullRan ? CsvNumber(r.FullDm.Calibration) : "",
        fullRan ? CsvNumber(r.FullDm.Information) : "", fullRan ? CsvNumber(r.FullDm.Combined) : "",
        CsvCount(r.Run.Code), FailureMessage(r.Run.Code, r.Run.Message)}}};
  return {std::move(sizes), std::move(totals), std::move(splits), std::move(full),
          SettingsCsv(document)};
}

std::vector<TCsvTable> CompareCsv(const TBatchCompare& r, const Json& document) {
  if (!r.Ok()) return {};
  TCsvTable t{"compare.csv",
              {"method", "weights", "optimisation", "error", "message", "calibration",
               "mean_info_total", "mean_info_realization", "combined_score", "significance_level",
               "experts_with_weight", "experts"},
              {}};
  for (const TCompareRow& row : r.Comparison.Rows) {
    std::vector<std::string> f = {row.Method, WeightMethodWord(row.WeightMethod),
                                  Flag(row.Optimised), CsvCount(row.Code),
                                  FailureMessage(row.Code, TrimSpaces(row.Message))};
    if (row.Ok()) {
      for (const float v :
           {row.Calibration, row.InfoTotal, row.InfoRealiz, row.Combined, row.SigLevel})
        f.push_back(CsvNumber(v));
      f.push_back(CsvCount(row.WeightedExperts));
    } else {
      // Five cells are filled so far; the padding stands for the five numbers and the count of
      // weighted experts, so that the number of experts still lands in column twelve. A new column
      // before it changes this 11.
      f.resize(11);
    }
    f.push_back(CsvCount(row.Experts));
    t.Rows.push_back(std::move(f));
  }
  return {std::move(t), SettingsCsv(document)};
}

}  // namespace orvane
