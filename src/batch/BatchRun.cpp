#include "batch/BatchRun.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "case/CLocale.h"
#include "case/Utils.h"
#include "run/RunDlg.h"
#include "run/RunFields.h"

namespace orvane {

namespace {

using Json = nlohmann::ordered_json;

// Ids and names are 8-bit text, and JSON strings are UTF-8: each byte becomes
// the character of the same code (Latin-1), so nothing is lost or refused and
// a reader maps the characters back to bytes.
Json Text(std::string_view bytes) { return Latin1ToUtf8(bytes); }

Json Trimmed(std::string_view s) { return Text(TrimSpaces(s)); }

// The weight cells of the scores table use the "not the marker" test.
Json JsonWeight(float value) { return IsNotMarker(value) ? JsonFloat(value) : Json(nullptr); }

Json RecordJson(const TCase& c, int slot, bool isDm) {
  const TExpertRec& x = *c.Experts[slot];
  Json j;
  j["slot"] = slot;
  j["id"] = Trimmed(x.Id.str());
  j["calibration"] = JsonFloat(x.Calibration);
  j["mean_info_total"] = JsonFloat(x.MeanInfoTotal);
  j["mean_info_realization"] = JsonFloat(x.MeanInfoRealiz);
  j["seed_count"] = x.SeedCount;
  j["unnormalized_weight"] = JsonWeight(x.UnnormWeight);
  j["normalized_weight_without_dm"] = isDm ? Json(nullptr) : JsonWeight(x.UserWeight);
  j["normalized_weight_with_dm"] = JsonFloat(x.NormWeightDm);
  j["rel_info_to_dm_total"] = JsonFloat(x.RelInfoToDmTotal);
  j["rel_info_to_dm_realization"] = JsonFloat(x.RelInfoToDmRealiz);
  return j;
}

Json DmQuantilesJson(const TCase& c, int dmSlot) {
  Json rows = Json::array();
  const int nq = c.Quantiles.Count;
  for (int i = 1; i <= MaxItems && c.Items[i]; ++i) {
    Json row;
    row["item"] = Trimmed(c.Items[i]->Id.str());
    const TAssessRec* a = AssessmentOf(c, dmSlot, i);
    if (!a || !a->Item) {
      row["values"] = nullptr;
    } else {
      Json values = Json::array();
      for (int k = 1; k <= nq; ++k) values.push_back(JsonFloat(a->Values[k]));
      row["values"] = std::move(values);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

Json ItemJson(const TItemRec& item, int slot) {
  Json j;
  j["slot"] = slot;
  j["id"] = Trimmed(item.Id.str());
  j["scale"] = Trimmed(item.Scale.str());
  j["realization"] = IsSeedItem(item) ? JsonFloat(item.Realization) : Json(nullptr);
  j["intrinsic_low"] = JsonFloat(item.IntrinsicLow);
  j["intrinsic_high"] = JsonFloat(item.IntrinsicHigh);
  return j;
}

// The Calibr. cell of a robustness row: the combined score over the seed
// information; empty when that is 0. The items table takes an information
// below 1e-9 as 1e-9.
Json RobustCalibration(const TRobustRec& r, bool onItems) {
  if (r.RelInfoRealiz == 0.0f) return nullptr;
  long double info = r.RelInfoRealiz;
  if (onItems && info < 1e-9L) info = 1e-9L;
  return JsonFloat(static_cast<float>(r.CombinedScore / info));
}

Json RobustRowJson(Json id, const TRobustRec& r, bool onItems) {
  Json j;
  j["id"] = std::move(id);
  j["rel_info_total"] = JsonFloat(r.RelInfoTotal);
  j["rel_info_realization"] = JsonFloat(r.RelInfoRealiz);
  j["combined_score"] = JsonFloat(r.CombinedScore);
  j["calibration"] = RobustCalibration(r, onItems);
  j["rel_info_to_dm_total"] = JsonFloat(r.RelInfoToDmTotal);
  j["rel_info_to_dm_realization"] = JsonFloat(r.RelInfoToDmRealiz);
  return j;
}

// Captures the results when RunCheck finishes; passes messages on to nobody.
class TBatchListener : public TRunListener {
 public:
  explicit TBatchListener(const TCase& c) : c_(c) {}
  void RunFinished(bool ok) override {
    if (!ok) return;
    results = ResultsJson(c_);
    if (engine != nullptr) weights = engine->LastGlobalWeights;
  }
  // The steps go on to the batch program's callback; those before the first
  // named one (the candidate levels of RUN, also of an analysis's full run)
  // are named after RUN.
  void Progress(int done, int total, const std::string& what) override {
    if (work == nullptr) return;
    if (!what.empty()) named_ = true;
    const std::string& shown = what.empty() && !named_ ? kRun : what;
    if (!work->Step(done, total, shown) && dlg != nullptr) dlg->RequestCancel();
  }
  Json results;
  std::vector<float> weights;
  const TEngine* engine = nullptr;
  TWorkCallback* work = nullptr;
  TRunDlg* dlg = nullptr;

 private:
  inline static const std::string kRun = "RUN";
  const TCase& c_;
  bool named_ = false;
};

std::string_view TrimLeadingBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}

TExpertRec* FindExpert(TCase& c, std::string_view id) {
  for (int e = 1; e <= MaxExperts && c.Experts[e]; ++e) {
    if (c.ExpertCount > 0 && e > c.ExpertCount) break;
    if (SameId(TrimSpaces(c.Experts[e]->Id.str()), TrimSpaces(id))) return c.Experts[e].get();
  }
  return nullptr;
}

TBatchRunResult Refused(TRunCode code, std::string message) {
  TBatchRunResult r;
  r.Code = code;
  r.Message = std::move(message);
  return r;
}

}  // namespace

std::string NoSuchRecordMessage(std::string_view kind, std::string_view id) {
  return "The case has no " + std::string(kind) + " `" + std::string(id) + "`";
}

std::string Latin1ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char ch : bytes) {
    const auto code = static_cast<unsigned char>(ch);
    if (code < 0x80) {
      out.push_back(ch);
    } else {
      out.push_back(static_cast<char>(0xC0 | (code >> 6)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }
  return out;
}

Json JsonFloat(float value) {
  if (!std::isfinite(value) || !IsPresent(value)) return nullptr;
  // The double nearest to the 9-digit text prints back as that text (or a
  // shorter one that reads as the same single).
  return CStrtod(CFormat("%.9g", static_cast<double>(value)).c_str());
}

Json LevelsJson(const TCase& c) {
  Json levels = Json::array();
  const int nq =
      c.Quantiles.Count >= 1 && c.Quantiles.Count <= MaxQuantiles ? c.Quantiles.Count : 0;
  for (int k = 1; k <= nq; ++k) levels.push_back(JsonFloat(c.Quantiles.Levels[k]));
  return levels;
}

std::string WeightMethodWord(Int16 method) {
  switch (method) {
    case WeightEqual:
      return "equal";
    case WeightItem:
      return "item";
    case WeightUser:
      return "user";
    default:
      return "global";
  }
}

Json SettingsJson(const TCase& c) {
  const TRunSettings& s = c.Settings;
  Json j;
  j["weights"] = s.WeightMethod >= WeightGlobal && s.WeightMethod <= WeightUser
                     ? Json(WeightMethodWord(s.WeightMethod))
                     : Json(nullptr);
  j["dm_optimisation"] = s.DmOptimisation;
  j["calibration_power"] = JsonFloat(s.CalibrationPower);
  j["intrinsic_range"] = JsonFloat(s.IntrinsicRange);
  j["chi2"] = s.ChiSquareNew ? "new" : "old";
  j["info"] = s.InfoNew ? "new" : "old";
  j["bayesian_updates"] = s.BayesianUpdates;
  j["discrepancy"] = s.Discrepancy;
  j["robustness"] = nullptr;
  return j;
}

Json ResultsJson(const TCase& c) {
  Json j;
  j["levels"] = LevelsJson(c);
  j["settings"] = SettingsJson(c);
  j["significance_level"] = JsonFloat(c.Settings.SigLevelInForce);
  Json experts = Json::array();
  const int count = c.ExpertCount > 0 ? c.ExpertCount : 0;
  for (int e = 1; e <= count && c.Experts[e]; ++e) experts.push_back(RecordJson(c, e, false));
  j["experts"] = std::move(experts);
  const int dm = count + 1;
  if (count > 0 && dm <= MaxExpertSlots && c.Experts[dm]) {
    Json d = RecordJson(c, dm, true);
    d["quantiles"] = DmQuantilesJson(c, dm);
    j["decision_maker"] = std::move(d);
  } else {
    j["decision_maker"] = nullptr;
  }
  Json items = Json::array();
  for (int i = 1; i <= MaxItems && c.Items[i]; ++i) items.push_back(ItemJson(*c.Items[i], i));
  j["items"] = std::move(items);
  return j;
}

Json RobustnessJson(const TCase& c) {
  const bool onExperts = c.Settings.RobustnessOnExperts;
  Json rows = Json::array();
  if (onExperts) {
    for (int e = 1; e <= c.ExpertCount && c.Experts[e]; ++e)
      rows.push_back(RobustRowJson(Trimmed(c.Experts[e]->Id.str()), c.Experts[e]->Robust, false));
  } else {
    for (int i = 1; i <= MaxItems && c.Items[i]; ++i) {
      const TItemRec& item = *c.Items[i];
      if (IsSeedItem(item))
        rows.push_back(RobustRowJson(Trimmed(item.Id.str()), item.Robust, true));
    }
  }
  Json j;
  j["on"] = onExperts ? "experts" : "items";
  j["rows"] = std::move(rows);
  return j;
}

Json BatchRunJson(const std::string& caseName, const TBatchRunResult& r) {
  Json j;
  j["case"] = Text(caseName);
  j["error"] = r.Code;
  j["message"] = Text(r.Message);
  for (const char* key :
       {"levels", "settings", "significance_level", "experts", "decision_maker", "items"})
    j[key] = r.Results.contains(key) ? r.Results[key] : Json(nullptr);
  j["robustness"] = r.Results.contains("robustness") ? r.Results["robustness"] : Json(nullptr);
  return j;
}

std::optional<TBatchRunResult> ApplyBatchOptions(TRunDlg& dlg, const TBatchRunOptions& o) {
  TCase& c = dlg.Case();
  dlg.Activate();
  if (o.WeightMethod) dlg.NewWeight(*o.WeightMethod);
  dlg.SetDmOptimisation(!o.NoOptimisation);
  if (o.ChiSquareNew) dlg.SetChi2New(*o.ChiSquareNew);
  if (o.InfoNew) dlg.SetInfNew(*o.InfoNew);
  for (const auto& [id, weight] : o.UserWeights) {
    TExpertRec* x = FindExpert(c, id);
    if (!x) return Refused(BatchUnknownExpert, NoSuchRecordMessage("expert", id));
    x->UserWeight = weight;
  }
  if (o.CalibrationPower) {
    dlg.CalPowerText = *o.CalibrationPower;
    dlg.CalPowerCheck();
  }
  if (o.IntrinsicRange) {
    dlg.IntRangeText = *o.IntrinsicRange;
    dlg.IntRangeCheck();
  }
  if (o.SignificanceLevel) {
    dlg.SignLevelText = *o.SignificanceLevel;
    dlg.SignLevelCheck();
  }
  if (o.DmName) {
    dlg.DmNameText = *o.DmName;
    dlg.DMnameExit();
  }
  dlg.DiscrBox = o.Discrepancy;
  if (o.BayesianUpdates && !dlg.SetBayesianUpdates(true))
    return Refused(BatchBayesRefused, "Not enough memory to switch Bayesian updates on");
  return std::nullopt;
}

namespace {

Json LeaveOutRowJson(const TLeaveOut& l, const TLeaveOutRow& r) {
  Json j;
  j["id"] = Text(LeftOutText(l, r));
  Json ids = Json::array();
  for (const int k : r.Left) ids.push_back(Text(l.Records[static_cast<std::size_t>(k)]));
  j["left_out"] = std::move(ids);
  j["error"] = r.Code;
  const bool ok = r.Ok();
  j["rel_info_total"] = ok ? JsonFloat(r.Row.RelInfoTotal) : Json(nullptr);
  j["rel_info_realization"] = ok ? JsonFloat(r.Row.RelInfoRealiz) : Json(nullptr);
  j["combined_score"] = ok ? JsonFloat(r.Row.CombinedScore) : Json(nullptr);
  j["calibration"] = ok ? JsonFloat(r.Calibration) : Json(nullptr);
  j["rel_info_to_dm_total"] = ok ? JsonFloat(r.Row.RelInfoToDmTotal) : Json(nullptr);
  j["rel_info_to_dm_realization"] = ok ? JsonFloat(r.Row.RelInfoToDmRealiz) : Json(nullptr);
  return j;
}

Json TotalsRowJson(const TRobustRec& r, float calibration) {
  Json j;
  j["rel_info_total"] = JsonFloat(r.RelInfoTotal);
  j["rel_info_realization"] = JsonFloat(r.RelInfoRealiz);
  j["combined_score"] = JsonFloat(r.CombinedScore);
  j["calibration"] = JsonFloat(calibration);
  j["rel_info_to_dm_total"] = JsonFloat(r.RelInfoToDmTotal);
  j["rel_info_to_dm_realization"] = JsonFloat(r.RelInfoToDmRealiz);
  return j;
}

// Leave-k-out after a RUN with the options: the robustness buttons' refusals
// first, then the run, then one reduced run per set.
TBatchRunResult LeaveOutRun(TCase& c, TRunDlg& dlg, const TBatchListener& listener,
                            const TBatchRunOptions& o) {
  const bool onExperts = o.Robustness == TRobustnessKind::Experts;
  TBatchRunResult r;
  if (const TRobustnessRefusal refusal = RobustnessRefusal(c.Settings.WeightMethod, onExperts);
      refusal.Code != RunOk) {
    r = Refused(refusal.Code, refusal.Message);
    r.Results = ResultsJson(c);
    return r;
  }
  const bool ran = dlg.RunCase();
  r.Results = listener.results.is_null() ? ResultsJson(c) : listener.results;
  if (!ran) {
    r.Code = dlg.LastCode;
    r.Message = std::string(TrimLeadingBlanks(dlg.LastMessage));
    return r;
  }
  r.GlobalWeights = listener.weights;
  TLeaveOutOptions lo;
  lo.OnExperts = onExperts;
  lo.K = o.LeaveOut;
  lo.MaxSets = o.MaxSets;
  lo.Seed = o.Seed;
  lo.Threads = o.Threads;
  lo.Work = o.Work;
  auto l = std::make_shared<TLeaveOut>(LeaveOut(c, dlg.Engine(), lo));
  if (l->Code != RunOk) {
    r.Code = l->Code;
    r.Message = l->Message;
    return r;
  }
  r.Ok = true;
  r.Results["robustness"] = LeaveOutJson(*l);
  if (r.Results.contains("settings")) {
    r.Results["settings"]["robustness"] = onExperts ? "experts" : "items";
    r.Results["settings"]["leave_out"] = o.LeaveOut;
  }
  r.LeaveOut = std::move(l);
  return r;
}

}  // namespace

Json LeaveOutJson(const TLeaveOut& l) {
  Json j;
  j["on"] = l.OnExperts ? "experts" : "items";
  j["leave_out"] = l.K;
  j["possible_sets"] = static_cast<double>(l.PossibleSets);
  j["sampled"] = l.Sampled;
  j["seed"] = l.Sampled ? Json(l.Seed) : Json(nullptr);
  j["failed"] = l.Failed;
  Json rows = Json::array();
  for (const TLeaveOutRow& r : l.Rows) rows.push_back(LeaveOutRowJson(l, r));
  j["rows"] = std::move(rows);
  Json totals;
  totals["count"] = l.Totals.Count;
  totals["worst"] =
      l.Totals.Count ? TotalsRowJson(l.Totals.Worst, l.Totals.WorstCalibration) : Json(nullptr);
  totals["median"] =
      l.Totals.Count ? TotalsRowJson(l.Totals.Median, l.Totals.MedianCalibration) : Json(nullptr);
  j["totals"] = std::move(totals);
  return j;
}

TBatchRunResult PerformBatchRun(TCase& c, TViewState& view, const TBatchRunOptions& o) {
  TBatchListener listener(c);
  std::string checkMessage;
  const Int16 check = CalculateCheck(c, &listener, &checkMessage);
  if (!CalculateCheckPassed(check)) {
    const TRunCode code = check == CalculateNoExperts ? CalculateNoExperts : BatchCheckCode(check);
    TBatchRunResult r = Refused(code, checkMessage);
    r.Results = ResultsJson(c);
    return r;
  }

  TRunDlg dlg(c, view, &listener);
  listener.engine = &dlg.Engine();
  listener.work = o.Work;
  listener.dlg = &dlg;
  dlg.Engine().Threads = o.Threads;
  // A cancelled batch run ends the program: the case need not come back.
  dlg.KeepCaseOnCancel = false;
  if (auto refused = ApplyBatchOptions(dlg, o)) {
    refused->Results = ResultsJson(c);
    return *refused;
  }

  if (o.Robustness != TRobustnessKind::None && o.LeaveOut > 1)
    return LeaveOutRun(c, dlg, listener, o);

  bool ok = false;
  switch (o.Robustness) {
    case TRobustnessKind::None:
      ok = dlg.RunCase();
      break;
    case TRobustnessKind::Items:
      ok = dlg.RobustnessOnItems();
      break;
    case TRobustnessKind::Experts:
      ok = dlg.RobustnessOnExperts();
      break;
  }
  TBatchRunResult r;
  r.Ok = ok;
  r.Code = ok ? RunOk : dlg.LastCode;
  // Some of the run window's messages start with a blank, which a line on
  // stderr or in the JSON does without.
  r.Message = ok ? std::string() : std::string(TrimLeadingBlanks(dlg.LastMessage));
  r.Results = listener.results.is_null() ? ResultsJson(c) : listener.results;
  if (ok) r.GlobalWeights = std::move(listener.weights);
  r.Results["robustness"] =
      (ok && o.Robustness != TRobustnessKind::None) ? RobustnessJson(c) : Json(nullptr);
  if (o.Robustness != TRobustnessKind::None && r.Results.contains("settings"))
    r.Results["settings"]["robustness"] =
        o.Robustness == TRobustnessKind::Items ? "items" : "experts";
  return r;
}

}  // namespace orvane
