/*
 * Runs a case for the batch program through the run window's own logic and turns the outcome into
 * ordered JSON. PerformBatchRun makes the Calculate check, hands the options to the window, then
 * starts a plain run, a leave-one-out analysis or a leave-k-out analysis. A listener passed to
 * both the check and the window copies the results at the moment a run succeeds; when none did,
 * they are read from the case as it stands. The settings are recorded after the options are
 * applied and before a run starts. The remaining code formats records, assessments, robustness
 * rows and numbers so that singles print as short decimals and values that do not apply become
 * null.
 */
#include "batch/BatchRun.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "case/CLocale.h"
#include "case/Utils.h"
#include "engine/Calibration.h"
#include "engine/RunSummary.h"
#include "files/CsvFormat.h"
#include "reports/ItemsBox.h"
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

// A result that the engine marks as not computed with the missing marker (the
// weights before a run, the relative information to the DM without the
// discrepancy), under the "not the marker" test of the scores table.
Json JsonUnlessMarked(float value) { return IsNotMarker(value) ? JsonFloat(value) : Json(nullptr); }

// The decision maker sits in the slot after the last expert. With a count of 0, slot 1 may still
// hold an expert (FindExpert allows for that), so it is not taken for a decision maker; the bound
// is tested before the slot is read.
bool HasDecisionMaker(const TCase& c) {
  return c.ExpertCount > 0 && c.ExpertCount + 1 <= MaxExpertSlots &&
         c.Experts[c.ExpertCount + 1] != nullptr;
}

// The engine reads the quantiles through the integer nudge, which the DM's
// name can switch off.
bool NudgeOnFor(const TCase& c) {
  // A throwaway engine that gets nothing but the DM's name, enough to ask for the nudge; without a
  // DM the engine's default name decides.
  TEngine eng;
  if (HasDecisionMaker(c)) eng.DmName = c.Experts[c.ExpertCount + 1]->Id.str();
  return eng.NudgeOn();
}

// How many realisations fell in each of the record's inter-quantile bins,
// over its valid assessments of seed items, as the calibration counts them.
Json BinCountsJson(const TCase& c, int slot, bool nudgeOn) {
  const int n = c.Quantiles.Count;
  TBinCounts counts{};
  for (int j = 1; j <= MaxItems; ++j) {
    const TAssessRec* a = AssessmentOf(c, slot, j);
    if (a == nullptr || a->Item == nullptr || !a->Valid || !IsSeedItem(*a->Item)) continue;
    // BinOf's result is the index itself. Bins count from 1: three quantiles make bins 1 to 4, and
    // entry 0 is not written out below.
    ++counts[static_cast<std::size_t>(BinOf(a->Item->Realization, a->Values.data(), n, nudgeOn))];
  }
  Json bins = Json::array();
  for (int k = 1; k <= n + 1; ++k) bins.push_back(counts[static_cast<std::size_t>(k)]);
  return bins;
}

// Serves experts and the decision maker alike, so both have the same keys. The slot must be
// filled. Before a run (`ran` false) the fields that depend on one are null, and the DM has no
// weight in the normalisation that excludes it.
Json RecordJson(const TCase& c, int slot, bool isDm, bool ran, bool nudgeOn) {
  const TExpertRec& x = *c.Experts[slot];
  Json j;
  j["slot"] = slot;
  j["id"] = Trimmed(x.Id.str());
  j["name"] = Trimmed(x.FullName.str());
  j["calibration"] = JsonFloat(x.Calibration);
  j["mean_info_total"] = JsonFloat(x.MeanInfoTotal);
  j["mean_info_realization"] = JsonFloat(x.MeanInfoRealiz);
  j["seed_count"] = x.SeedCount;
  // The N of the calibration's statistic: the smallest seed count of the
  // run when the run takes it, else the record's own.
  j["calibration_seed_count"] =
      ran ? Json(c.Settings.UseMinSeedCount ? c.Settings.MinSeedCount : x.SeedCount)
          : Json(nullptr);
  j["bin_counts"] = ran ? BinCountsJson(c, slot, nudgeOn) : Json(nullptr);
  j["unnormalized_weight"] = JsonUnlessMarked(x.UnnormWeight);
  j["normalized_weight_without_dm"] = isDm ? Json(nullptr) : JsonUnlessMarked(x.UserWeight);
  j["normalized_weight_with_dm"] = JsonFloat(x.NormWeightDm);
  j["rel_info_to_dm_total"] = JsonUnlessMarked(x.RelInfoToDmTotal);
  j["rel_info_to_dm_realization"] = JsonUnlessMarked(x.RelInfoToDmRealiz);
  return j;
}

// The quantiles of an expert, or of the DM (which marks an item it has no
// assessment of with missing values).
Json ValuesJson(const TAssessRec& a, int n) {
  // Quantile values are stored from index 1; entry 0 is left out of the list.
  Json values = Json::array();
  for (int k = 1; k <= n; ++k)
    values.push_back(JsonInputValue(a.Values[static_cast<std::size_t>(k)]));
  return values;
}

// The DM's 101 points of the distributions export, stored as singles.
Json DistributionJson(const TCase& c, const TAssessRec& a) {
  // The caller has made sure that a.Item is set. An invalid assessment, or one PercentileValues
  // cannot serve, gives null instead of a partly filled list.
  TPercentileValues v{};
  if (!a.Valid || !PercentileValues(a, *a.Item, c.Quantiles, v)) return nullptr;
  Json values = Json::array();
  for (const long double x : v) values.push_back(JsonFloat(static_cast<float>(x)));
  return values;
}

// Every item up to the first empty slot gets a row, also one the DM holds no record for (null
// values and distribution), so the rows stay in step with the items list.
Json DmQuantilesJson(const TCase& c, int dmSlot) {
  Json rows = Json::array();
  const int nq = c.Quantiles.Count;
  for (int i = 1; i <= MaxItems && c.Items[i]; ++i) {
    Json row;
    row["item"] = Trimmed(c.Items[i]->Id.str());
    const TAssessRec* a = AssessmentOf(c, dmSlot, i);
    const bool held = a != nullptr && a->Item != nullptr;
    row["values"] = held ? ValuesJson(*a, nq) : Json(nullptr);
    row["distribution"] = held ? DistributionJson(c, *a) : Json(nullptr);
    rows.push_back(std::move(row));
  }
  return rows;
}

// The weights of the experts' distributions in the DM's combination of item
// j (by expert slot, 0 unused): the item weights or the experts' weights,
// over the valid assessments of the item, as the combination divides them.
std::vector<long double> CombinationWeights(const TCase& c, int j) {
  // Example with weights 0.3 and 0.1 on valid assessments and a third expert whose assessment is
  // invalid: the total is 0.4 and the result is 0.75, 0.25 and 0.
  const bool byItem = c.Settings.WeightMethod == WeightItem;
  std::vector<long double> w(static_cast<std::size_t>(c.ExpertCount) + 1, 0.0L);
  long double total = 0;
  for (int e = 1; e <= c.ExpertCount && c.Experts[e]; ++e) {
    const TAssessRec* a = AssessmentOf(c, e, j);
    if (a == nullptr || a->Item == nullptr || !a->Valid) continue;
    const float v = byItem ? a->ItemWeight : c.Experts[e]->UserWeight;
    // Written as a negated comparison so that a NaN is skipped along with zero and negative
    // weights; one NaN in the total would spoil every share.
    if (!(v > 0)) continue;
    w[static_cast<std::size_t>(e)] = v;
    total += v;
  }
  // With no positive weight the total is 0, and the shares stay 0 rather than becoming 0/0.
  for (long double& v : w) v = total > 0 ? v / total : 0.0L;
  return w;
}

// The assessment must have its item. `weight` is the expert's share from CombinationWeights and is
// ignored when there was no run.
Json AssessmentRowJson(const TCase& c, int e, const TAssessRec& a, bool ran, bool nudgeOn,
                       long double weight) {
  const TExpertRec& x = *c.Experts[e];
  const int nq = c.Quantiles.Count;
  // Scores are given for valid assessments after a run. The weight below asks just for a run, so
  // an invalid assessment shows weight 0 but null information.
  const bool scored = ran && a.Valid;
  Json row;
  row["expert"] = Trimmed(x.Id.str());
  row["item"] = Trimmed(a.Item->Id.str());
  row["values"] = ValuesJson(a, nq);
  row["valid"] = a.Valid;
  row["information"] = scored ? JsonFloat(a.RelInfo) : Json(nullptr);
  // A bin needs a realisation to place, which a seed item has; other items get null.
  row["bin"] = scored && IsSeedItem(*a.Item)
                   ? Json(BinOf(a.Item->Realization, a.Values.data(), nq, nudgeOn))
                   : Json(nullptr);
  row["weight"] = ran ? JsonFloat(static_cast<float>(weight)) : Json(nullptr);
  const bool byItem = c.Settings.WeightMethod == WeightItem;
  // With item weights the share including the DM belongs to this one assessment; with the other
  // methods it is the expert's own and repeats on each of its rows.
  row["weight_with_dm"] =
      scored ? JsonFloat(byItem ? a.ItemWeightNorm : x.NormWeightDm) : Json(nullptr);
  row["rel_info_to_dm"] =
      scored && c.Settings.Discrepancy ? JsonFloat(a.RelInfoToDm) : Json(nullptr);
  return row;
}

// One row per expert and item it assessed, in item order, then expert order.
Json AssessmentsJson(const TCase& c, bool ran, bool nudgeOn) {
  Json rows = Json::array();
  for (int j = 1; j <= MaxItems && c.Items[j]; ++j) {
    // Worked out once per item, because the shares depend on all experts who assessed it. Without
    // a run the vector is empty, so the indexing below must stay behind the test of `ran`.
    const std::vector<long double> weights =
        ran ? CombinationWeights(c, j) : std::vector<long double>{};
    for (int e = 1; e <= c.ExpertCount && c.Experts[e]; ++e) {
      const TAssessRec* a = AssessmentOf(c, e, j);
      if (a == nullptr || a->Item == nullptr) continue;
      rows.push_back(AssessmentRowJson(c, e, *a, ran, nudgeOn,
                                       ran ? weights[static_cast<std::size_t>(e)] : 0.0L));
    }
  }
  return rows;
}

Json ItemJson(const TItemRec& item, int slot) {
  Json j;
  j["slot"] = slot;
  j["id"] = Trimmed(item.Id.str());
  j["name"] = Trimmed(item.FullName.str());
  j["scale"] = Trimmed(item.Scale.str());
  j["seed"] = IsSeedItem(item);
  j["realization"] = IsSeedItem(item) ? JsonInputValue(item.Realization) : Json(nullptr);
  j["intrinsic_low"] = JsonFloat(item.IntrinsicLow);
  j["intrinsic_high"] = JsonFloat(item.IntrinsicHigh);
  return j;
}

// Where the optimisation stopped short of its highest level, or null.
Json SearchStopJson(const TWeightsFailure& stop) {
  // RunOk here means that the search did not stop short, which the document shows as null.
  if (stop.Code == RunOk) return nullptr;
  Json j;
  j["level"] = JsonFloat(stop.Level);
  j["error"] = stop.Code;
  j["item"] = stop.ItemId.empty() ? Json(nullptr) : Text(stop.ItemId);
  j["message"] = Text(SearchStopMessage(stop));
  return j;
}

// Captures the results when RunCheck finishes; passes messages on to nobody.
class TBatchListener : public TRunListener {
 public:
  explicit TBatchListener(const TCase& c) : c_(c) {}
  // A failed run leaves `results` null, which is how the callers know to read the case instead.
  // What is stored are copies, so later changes to the case do not reach them; another successful
  // run replaces them.
  void RunFinished(bool ok) override {
    if (!ok) return;
    results = ResultsJson(c_);
    if (engine != nullptr) {
      weights = engine->LastGlobalWeights;
      results["optimisation_stop"] = SearchStopJson(engine->SearchStop);
    }
  }
  // The steps go on to the batch program's callback; those before the first
  // named one (the candidate levels of RUN, also of an analysis's full run)
  // are named after RUN.
  void Progress(int done, int total, const std::string& what) override {
    if (work == nullptr) return;
    // Once a named step has come, empty names are passed on as they are. Steps named "", "", "A",
    // "" are shown as "RUN", "RUN", "A", "".
    if (!what.empty()) named_ = true;
    const std::string& shown = what.empty() && !named_ ? kRun : what;
    // A false from Step is a wish to stop. It goes to the window as a request; during the
    // Calculate check there is no window yet, hence the null test.
    if (!work->Step(done, total, shown) && dlg != nullptr) dlg->RequestCancel();
  }
  Json results;
  std::vector<float> weights;
  // These pointers own nothing. PerformBatchRun sets them once the window exists; until then they
  // are null and the methods above do without them.
  const TEngine* engine = nullptr;
  TWorkCallback* work = nullptr;
  TRunDlg* dlg = nullptr;

 private:
  // A static object, so that Progress can bind a reference to it instead of building a string at
  // each step.
  inline static const std::string kRun = "RUN";
  const TCase& c_;
  bool named_ = false;
};

// Cuts blanks at the front only; tabs and trailing blanks stay.
std::string_view TrimLeadingBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}

// Compares trimmed ids and returns the first match, or null. A known expert count ends the search
// before the decision maker's slot: with 5 experts, slot 6 is not looked at. With a count of 0 it
// goes on to the first empty slot.
TExpertRec* FindExpert(TCase& c, std::string_view id) {
  for (int e = 1; e <= MaxExperts && c.Experts[e]; ++e) {
    if (c.ExpertCount > 0 && e > c.ExpertCount) break;
    if (SameId(TrimSpaces(c.Experts[e]->Id.str()), TrimSpaces(id))) return c.Experts[e].get();
  }
  return nullptr;
}

// Carries just the code and message; the callers add Results, and PerformBatchRun the settings,
// before the result goes out.
TBatchRunResult Refused(TRunCode code, std::string message) {
  TBatchRunResult r;
  r.Code = code;
  r.Message = std::move(message);
  return r;
}

}  // namespace

// A message that is present wins over the general wording, and success passes its message through,
// even an empty one. The fallback texts serve failures that came without words.
std::string FailureMessage(TRunCode code, std::string_view message) {
  if (code == RunOk || !message.empty()) return std::string(message);
  if (code == ErrCancelled) return "The run was cancelled";
  return "The run stopped with code " + std::to_string(code);
}

std::string NoSuchRecordMessage(std::string_view kind, std::string_view id) {
  return "The case has no " + std::string(kind) + " `" + std::string(id) + "`";
}

// Bytes below 0x80 stay as they are, the others become two: 0xE9 gives 0xC3 (0xC0 | 3) and 0xA9
// (0x80 | 0x29).
std::string Latin1ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char ch : bytes) {
    // Plain char may be signed; without the cast 0xE9 would be negative, count as less than 0x80
    // and be copied as a lone byte.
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

// The inverse of Latin1ToUtf8: 0xC3 0xA9 gives 0xE9 again. It expects characters up to code 255,
// which take at most two bytes in UTF-8.
std::string Latin1FromUtf8(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    // A high byte at the very end has no partner to read, so it is kept unchanged and the loop
    // does not run past the text.
    if (lead < 0x80 || i + 1 == utf8.size()) {
      out.push_back(utf8[i]);
      continue;
    }
    const auto next = static_cast<unsigned char>(utf8[++i]);
    out.push_back(static_cast<char>(((lead & 0x03) << 6) | (next & 0x3F)));
  }
  return out;
}

// Input values can be missing, which is shown as null; JsonFloat on its own would write the
// missing value as a number if it is finite.
Json JsonInputValue(float value) { return IsPresent(value) ? JsonFloat(value) : Json(nullptr); }

// JSON has no NaN or infinity, so these become null. For the others the way through text matters:
// the single 0.1 cast straight to double would print as 0.10000000149011612, while its shortest
// text "0.1" parses to the double that prints as 0.1.
Json JsonFloat(float value) {
  if (!std::isfinite(value)) return nullptr;
  // The double nearest to the single's shortest text is written back as that
  // text: a double keeps every decimal of up to 15 digits.
  const std::string text = ShortestText(value);
  double d = 0;
  std::from_chars(text.data(), text.data() + text.size(), d);
  return d;
}

Json JsonCount(long double count) {
  // The negated test turns NaN into null as well as negative counts.
  if (!(count >= 0)) return nullptr;
  // The bound is 2^64. Below it the cast to an unsigned 64-bit integer is defined and keeps the
  // whole number exact; from there on a double holds the count approximately.
  if (count < 18446744073709551616.0L) return static_cast<std::uint64_t>(count);
  return static_cast<double>(count);
}

namespace {

// Keeps reals recognisable as reals: 3 is written "3.0", while "0.25" and "1e+20" already show it.
// The shortest form of a double fits well within 40 characters, so the conversion's error code is
// not looked at.
std::string RealText(double d) {
  if (!std::isfinite(d)) return "null";
  char text[40];
  const auto r = std::to_chars(text, text + sizeof text, d);
  std::string out(text, r.ptr);
  if (out.find_first_of(".e") == std::string::npos) out += ".0";
  return out;
}

// Writes one value and recurses into containers, with `depth` counting the levels already open.
// The caller has placed the cursor, so only the inner lines and the closing bracket are indented
// here. An empty container stays on one line.
void Dump(const Json& j, int indent, int depth, std::string& out) {
  const std::string inner(static_cast<std::size_t>(indent * (depth + 1)), ' ');
  const std::string outer(static_cast<std::size_t>(indent * depth), ' ');
  if (j.is_object() || j.is_array()) {
    const bool object = j.is_object();
    if (j.empty()) {
      out += object ? "{}" : "[]";
      return;
    }
    out += object ? "{\n" : "[\n";
    bool first = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (!first) out += ",\n";
      first = false;
      out += inner;
      // The key goes through dump() to be quoted and escaped like any string.
      if (object) out += Json(it.key()).dump() + ": ";
      Dump(it.value(), indent, depth + 1, out);
    }
    out += "\n" + outer + (object ? "}" : "]");
    return;
  }
  if (j.is_number_float()) {
    out += RealText(j.get<double>());
    return;
  }
  // Strings, integers, booleans and null use the library's own form. It throws on text that is not
  // UTF-8, so case text has to pass through Latin1ToUtf8 before it enters a document.
  out += j.dump();
}

}  // namespace

std::string DumpJson(const Json& j, int indent) {
  std::string out;
  Dump(j, indent, 0, out);
  return out;
}

// The text of a CSV cell: null is an empty cell, strings go back from UTF-8 to the case's 8-bit
// bytes, and an array or object is written as compact JSON.
std::string JsonCellText(const Json& v) {
  if (v.is_null()) return {};
  if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
  // Must come before the integer test, which is true for unsigned values too; a count of 2^63 or
  // more does not fit a long long.
  if (v.is_number_unsigned()) return std::to_string(v.get<std::uint64_t>());
  if (v.is_number_integer()) return std::to_string(v.get<long long>());
  if (v.is_number()) {
    const double d = v.get<double>();
    // A real is a single's shortest text, which reads back as the double the
    // JSON holds; a count beyond 2^64 is a whole number that no single is.
    const std::string single = ShortestText(static_cast<float>(d));
    double back = 0;
    std::from_chars(single.data(), single.data() + single.size(), back);
    // Both conditions are needed: a large value that a single does hold, as text, keeps the short
    // form, and just a count that would read back differently gets 17 digits.
    if (std::fabs(d) >= 18446744073709551616.0 && back != d) return CFormat("%.17g", d);
    return single;
  }
  if (v.is_string()) return Latin1FromUtf8(v.get<std::string>());
  return v.dump();
}

Json LevelsJson(const TCase& c) {
  Json levels = Json::array();
  // A quantile count out of range is treated as none, giving an empty list instead of a read
  // outside Levels.
  const int nq =
      c.Quantiles.Count >= 1 && c.Quantiles.Count <= MaxQuantiles ? c.Quantiles.Count : 0;
  for (int k = 1; k <= nq; ++k) levels.push_back(JsonFloat(c.Quantiles.Levels[k]));
  return levels;
}

// The default covers the global method and also any value without a word of its own.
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

// The percentages that go with the DM's distribution points: for 101 points 0.25, then 1 to 99,
// then 99.75.
Json DistributionPercentsJson() {
  Json p = Json::array();
  p.push_back(0.25);
  for (int k = 1; k < PercentilePoints - 1; ++k) p.push_back(k);
  p.push_back(99.75);
  return p;
}

// Mixes two sources: what the window has put into the case's settings, and options such as the
// user weights and robustness choices that are taken as given. Call it after the options are
// applied if the document is to show the settings in force.
Json RunSettingsJson(const TCase& c, const TBatchRunOptions& o) {
  const TRunSettings& s = c.Settings;
  const bool leveled = s.WeightMethod == WeightGlobal || s.WeightMethod == WeightItem;
  Json j;
  j["weights"] = WeightMethodWord(s.WeightMethod);
  j["optimisation"] = s.DmOptimisation;
  // The level is reported where it is the user's choice: global or item weights without
  // optimisation. A negative level is shown as 0.
  j["alpha"] =
      leveled && !s.DmOptimisation ? JsonFloat(std::max(0.0f, s.SignificanceLevel)) : Json(nullptr);
  j["power"] = JsonFloat(s.CalibrationPower);
  j["overshoot"] = JsonFloat(s.IntrinsicRange);
  j["chi2"] = s.ChiSquareNew ? "new" : "old";
  j["info"] = s.InfoNew ? "new" : "old";
  j["dm_name"] = o.DmName ? Text(o.DmName->substr(0, ExpertIdLen)) : Json(nullptr);
  j["discrepancy"] = o.Discrepancy;
  j["bayes"] = o.BayesianUpdates;
  // Gathered for every method but written only for user weights. A repeated id keeps its last
  // weight, as it does when ApplyBatchOptions stores them.
  Json users = Json::object();
  for (const auto& [id, weight] : o.UserWeights)
    users[Latin1ToUtf8(TrimSpaces(id))] = JsonFloat(weight);
  j["user_weights"] = s.WeightMethod == WeightUser ? std::move(users) : Json(nullptr);
  const bool robust = o.Robustness != TRobustnessKind::None;
  j["robustness"] = !robust                                  ? Json(nullptr)
                    : o.Robustness == TRobustnessKind::Items ? Json("items")
                                                             : Json("experts");
  j["leave_out"] = robust ? Json(o.LeaveOut) : Json(nullptr);
  j["max_splits"] = robust ? Json(o.MaxSets) : Json(nullptr);
  j["seed"] = robust ? Json(o.Seed) : Json(nullptr);
  return j;
}

// Usable before and after a run: the presence of a decision maker decides which fields are filled.
// The nudge is asked for once and handed down, so the bin counts and the bins of single
// assessments follow the same rule.
Json ResultsJson(const TCase& c) {
  const bool ran = HasDecisionMaker(c);
  const bool nudgeOn = NudgeOnFor(c);
  Json j;
  j["levels"] = LevelsJson(c);
  j["significance_level"] = ran ? JsonFloat(c.Settings.SigLevelInForce) : Json(nullptr);
  Json experts = Json::array();
  const int count = c.ExpertCount > 0 ? c.ExpertCount : 0;
  for (int e = 1; e <= count && c.Experts[e]; ++e)
    experts.push_back(RecordJson(c, e, false, ran, nudgeOn));
  j["experts"] = std::move(experts);
  if (ran) {
    const int dm = count + 1;
    Json d = RecordJson(c, dm, true, true, nudgeOn);
    d["quantiles"] = DmQuantilesJson(c, dm);
    d["distribution_percents"] = DistributionPercentsJson();
    j["decision_maker"] = std::move(d);
  } else {
    j["decision_maker"] = nullptr;
  }
  Json items = Json::array();
  for (int i = 1; i <= MaxItems && c.Items[i]; ++i) items.push_back(ItemJson(*c.Items[i], i));
  j["items"] = std::move(items);
  j["assessments"] = AssessmentsJson(c, ran, nudgeOn);
  return j;
}

// Brings the rows that a leave-one-out analysis left in the case's records into the form of a
// leave-k-out result, so one JSON writer serves both. Call it after such an analysis has
// succeeded, since it reads whatever the records hold.
TLeaveOut LeaveOneOutOf(const TCase& c) {
  TLeaveOut l;
  l.OnExperts = c.Settings.RobustnessOnExperts;
  l.K = 1;
  // Filled in step with l.Records: index k means the same record in both, and that index is what
  // each row lists as left out. The pointers lead into the case, so the rows are copied before
  // returning.
  std::vector<const TRobustRec*> rows;
  if (l.OnExperts) {
    for (int e = 1; e <= c.ExpertCount && c.Experts[e]; ++e) {
      l.Records.emplace_back(TrimSpaces(c.Experts[e]->Id.str()));
      rows.push_back(&c.Experts[e]->Robust);
    }
  } else {
    for (int i = 1; i <= MaxItems && c.Items[i]; ++i) {
      if (!IsSeedItem(*c.Items[i])) continue;
      l.Records.emplace_back(TrimSpaces(c.Items[i]->Id.str()));
      rows.push_back(&c.Items[i]->Robust);
    }
  }
  // Leaving out one of n records gives n sets, so here the possible sets equal the rows.
  l.PossibleSets = static_cast<long double>(rows.size());
  for (std::size_t k = 0; k < rows.size(); ++k) {
    TLeaveOutRow r;
    r.Left = {static_cast<int>(k)};
    r.Row = *rows[k];
    r.Calibration = RobustCalibration(r.Row, !l.OnExperts);
    l.Rows.push_back(std::move(r));
  }
  // Comes last, since the totals are taken over the finished rows.
  TotalLeaveOut(l);
  return l;
}

Json RobustnessJson(const TCase& c) { return LeaveOutJson(LeaveOneOutOf(c)); }

// Writes the same keys for success and refusal, with null for what is absent. The contains() tests
// are needed: operator[] on a const object must not be given a missing key.
Json BatchRunJson(const TProvenance& p, const TBatchRunResult& r) {
  Json j = DocumentHead(p, r.Settings);
  j["error"] = r.Code;
  j["message"] = Text(FailureMessage(r.Code, r.Message));
  for (const char* key : {"levels", "significance_level", "optimisation_stop", "experts",
                          "decision_maker", "items", "assessments"})
    j[key] = r.Results.contains(key) ? r.Results[key] : Json(nullptr);
  j["robustness"] = r.Results.contains("robustness") ? r.Results["robustness"] : Json(nullptr);
  return j;
}

Json BatchRunJson(const std::string& caseName, const TBatchRunResult& r) {
  return BatchRunJson(TProvenance{"run", caseName, {}}, r);
}

// Puts the options in through the window's own setters and field checks. Options that were not
// given mostly leave the window's value alone. Returns nullopt when all were taken; a refusal
// stops at once and does not undo what was already applied.
std::optional<TBatchRunResult> ApplyBatchOptions(TRunDlg& dlg, const TBatchRunOptions& o) {
  TCase& c = dlg.Case();
  dlg.Activate();
  if (o.WeightMethod) dlg.NewWeight(*o.WeightMethod);
  // Set on every call, as is the discrepancy box below, so a setting the case brought along does
  // not carry over into the run.
  dlg.SetDmOptimisation(!o.NoOptimisation);
  if (o.ChiSquareNew) dlg.SetChi2New(*o.ChiSquareNew);
  if (o.InfoNew) dlg.SetInfNew(*o.InfoNew);
  // Weights are stored one by one; at an unknown id those before it have already been changed.
  for (const auto& [id, weight] : o.UserWeights) {
    TExpertRec* x = FindExpert(c, id);
    if (!x) return Refused(BatchUnknownExpert, NoSuchRecordMessage("expert", id));
    x->UserWeight = weight;
  }
  if (o.CalibrationPower) {
    // The text has to be in place before its check is called; the fields below follow the same
    // order.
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
  // Acts only when the updates are asked for: without the option the setter is not called and the
  // window keeps its state.
  if (o.BayesianUpdates && !dlg.SetBayesianUpdates(true))
    return Refused(BatchBayesRefused, "Not enough memory to switch Bayesian updates on");
  return std::nullopt;
}

namespace {

// The six values of a robustness row; null each for a row without values.
Json SixJson(const TRobustRec* r, float calibration) {
  // A null row yields the same six keys with null values, so failed rows and empty totals keep the
  // shape of the others.
  Json j;
  j["rel_info_total"] = r ? JsonFloat(r->RelInfoTotal) : Json(nullptr);
  j["rel_info_realization"] = r ? JsonFloat(r->RelInfoRealiz) : Json(nullptr);
  j["combined_score"] = r ? JsonFloat(r->CombinedScore) : Json(nullptr);
  j["calibration"] = r ? JsonFloat(calibration) : Json(nullptr);
  j["rel_info_to_dm_total"] = r ? JsonFloat(r->RelInfoToDmTotal) : Json(nullptr);
  j["rel_info_to_dm_realization"] = r ? JsonFloat(r->RelInfoToDmRealiz) : Json(nullptr);
  return j;
}

// The engine's wording for the row's code comes first, trimmed; a code it has no text for is named
// by number.
std::string RowMessage(const TLeaveOutRow& r) {
  if (r.Ok()) return {};
  const std::string text = EngineErrorMessage(r.Code, 0.0f, r.SigLevelHigh,
                                              r.Problem ? &*r.Problem : nullptr, &r.Failure);
  if (!text.empty()) return std::string(TrimSpaces(text));
  return "The reduced run stopped with code " + std::to_string(r.Code);
}

Json LeaveOutRowJson(const TLeaveOut& l, const TLeaveOutRow& r, std::size_t number) {
  Json j;
  j["set"] = number;
  j["id"] = Text(LeftOutText(l, r));
  Json ids = Json::array();
  // Left holds indices into l.Records, counted from 0, whereas `set` counts from 1.
  for (const int k : r.Left) ids.push_back(Text(l.Records[static_cast<std::size_t>(k)]));
  j["left_out"] = std::move(ids);
  j["error"] = r.Code;
  j["message"] = Text(RowMessage(r));
  j.update(SixJson(r.Ok() ? &r.Row : nullptr, r.Calibration));
  return j;
}

// Leave-k-out after a RUN with the options: the robustness buttons' refusals
// first, then the run, then one reduced run per set.
TBatchRunResult LeaveOutRun(TCase& c, TRunDlg& dlg, const TBatchListener& listener,
                            const TBatchRunOptions& o) {
  const bool onExperts = o.Robustness == TRobustnessKind::Experts;
  TBatchRunResult r;
  // Tested before the run, so a combination that is not allowed costs no computing. The results
  // then show the case without a new run.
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
  // Needs the successful run above, as it works from the case and the window's engine. If it
  // fails, the full run's results and weights stay in the result and the robustness entry stays
  // absent.
  auto l = std::make_shared<TLeaveOut>(LeaveOut(c, dlg.Engine(), lo));
  if (l->Code != RunOk) {
    r.Code = l->Code;
    r.Message = l->Message;
    return r;
  }
  r.Ok = true;
  // The JSON is made before the pointer is moved into the result; after the move `l` is empty.
  r.Results["robustness"] = LeaveOutJson(*l);
  r.LeaveOut = std::move(l);
  return r;
}

}  // namespace

Json LeaveOutJson(const TLeaveOut& l) {
  Json j;
  j["on"] = l.OnExperts ? "experts" : "items";
  j["leave_out"] = l.K;
  // The number of sets can exceed 64 bits for a large k, which is why it goes through JsonCount.
  j["possible_sets"] = JsonCount(l.PossibleSets);
  j["sampled"] = l.Sampled;
  // The seed plays a part just when sets were drawn at random; with all sets run it is null.
  j["seed"] = l.Sampled ? Json(l.Seed) : Json(nullptr);
  j["failed"] = l.Failed;
  Json rows = Json::array();
  for (std::size_t k = 0; k < l.Rows.size(); ++k)
    rows.push_back(LeaveOutRowJson(l, l.Rows[k], k + 1));
  j["rows"] = std::move(rows);
  Json totals;
  totals["count"] = l.Totals.Count;
  // With no row to total, worst and median are six nulls each rather than zeros that look like
  // scores.
  const bool any = l.Totals.Count > 0;
  totals["worst"] = SixJson(any ? &l.Totals.Worst : nullptr, l.Totals.WorstCalibration);
  totals["median"] = SixJson(any ? &l.Totals.Median : nullptr, l.Totals.MedianCalibration);
  j["totals"] = std::move(totals);
  return j;
}

TBatchRunResult PerformBatchRun(TCase& c, TViewState& view, const TBatchRunOptions& o) {
  // Declared before the window, which keeps a pointer to it, and so destroyed after it.
  TBatchListener listener(c);
  std::string checkMessage;
  const Int16 check = CalculateCheck(c, &listener, &checkMessage);
  if (!CalculateCheckPassed(check)) {
    // The lack of experts keeps its own code; the check's other outcomes are translated into batch
    // codes.
    const TRunCode code = check == CalculateNoExperts ? CalculateNoExperts : BatchCheckCode(check);
    TBatchRunResult r = Refused(code, checkMessage);
    r.Results = ResultsJson(c);
    r.Settings = RunSettingsJson(c, o);
    return r;
  }

  TRunDlg dlg(c, view, &listener);
  // The links must be set before a run starts: without the engine the listener records no weights,
  // and without the other two it can neither report progress nor cancel.
  listener.engine = &dlg.Engine();
  listener.work = o.Work;
  listener.dlg = &dlg;
  dlg.Engine().Threads = o.Threads;
  // A cancelled batch run ends the program: the case need not come back.
  dlg.KeepCaseOnCancel = false;
  // A refused option still yields a full document, with the settings as far as they had been
  // applied.
  if (auto refused = ApplyBatchOptions(dlg, o)) {
    refused->Results = ResultsJson(c);
    refused->Settings = RunSettingsJson(c, o);
    return *refused;
  }
  // The settings as the window holds them now, before a run changes any.
  Json settings = RunSettingsJson(c, o);

  // Leaving out one record uses the window's own robustness analyses, whose rows are stored in the
  // case; larger sets go through LeaveOutRun, which returns its rows in the result.
  if (o.Robustness != TRobustnessKind::None && o.LeaveOut > 1) {
    TBatchRunResult r = LeaveOutRun(c, dlg, listener, o);
    r.Settings = std::move(settings);
    return r;
  }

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
  // An analysis that fails after its full run succeeded still reports that run's captured results;
  // without a capture the case is read as it is now.
  r.Results = listener.results.is_null() ? ResultsJson(c) : listener.results;
  if (ok) r.GlobalWeights = std::move(listener.weights);
  r.Results["robustness"] =
      (ok && o.Robustness != TRobustnessKind::None) ? RobustnessJson(c) : Json(nullptr);
  r.Settings = std::move(settings);
  return r;
}

}  // namespace orvane
