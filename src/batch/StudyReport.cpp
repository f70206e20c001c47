/*
 * Builds the study report as one HTML string. Both MakeStudyReport functions end in Assemble,
 * which runs the analyses on copies of the case, turns their results into JSON documents and hands
 * these to one function per section. The main run comes first and a refusal there ends the report,
 * while a refused robustness, comparison or cross-validation only prints its message in its
 * section. Figures are drawn while the case that was run still exists, but are placed last on the
 * page. Progress and stopping go through one wrapper around the caller's callback, asked before
 * each run and checked after it.
 */
#include "batch/StudyReport.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "batch/BatchAnalyses.h"
#include "case/CLocale.h"
#include "case/CaseCopy.h"
#include "case/Utils.h"
#include "engine/Bayes.h"
#include "engine/Robustness.h"
#include "files/CaseLoad.h"

namespace orvane {

namespace {

using Json = nlohmann::ordered_json;

// Text of the page, escaped for HTML (the JSON's text is UTF-8 already).
std::string Esc(std::string_view s) {
  std::string out;
  // One pass over the bytes, so an ampersand written by a replacement is not escaped again. The
  // bytes of a multi-byte UTF-8 character are all above the ASCII range and pass unchanged. The
  // result fits element text and attributes in double quotes.
  for (const char ch : s) {
    switch (ch) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out.push_back(ch);
    }
  }
  return out;
}

// A value of a document as a cell: 4 significant digits for reals, a dash
// for null.
std::string Cell(const Json& v) {
  // The result is ready HTML: callers put it in the page as it is, and a second Esc would show the
  // dash as its entity name.
  if (v.is_null()) return "&ndash;";
  if (v.is_boolean()) return v.get<bool>() ? "yes" : "no";
  // Integers must be caught before the general number test, which holds for them too: 1234567
  // would otherwise show as 1.235e+06. A real such as 0.123456 becomes 0.1235.
  if (v.is_number_integer()) return std::to_string(v.get<long long>());
  if (v.is_number()) return CFormat("%.4g", v.get<double>());
  if (v.is_string()) return Esc(v.get<std::string>());
  return Esc(v.dump());
}

// Gives a shared null for a missing key or a parent that is no object, so calls can be nested. The
// reference points into the document and must not outlive it.
const Json& At(const Json& j, const char* key) {
  static const Json kNull;
  return j.is_object() && j.contains(key) ? j[key] : kNull;
}

// Header, cells and caption are written as raw HTML, which lets callers pass markup such as bold
// names; plain text has to be escaped before it gets here.
struct TTable {
  std::vector<std::string> Header;
  std::vector<std::vector<std::string>> Rows;
  std::vector<bool> Numeric;  // right-aligned columns

  std::string Html(const std::string& caption = {}) const {
    std::string h = "<table>";
    if (!caption.empty()) h += "<caption>" + caption + "</caption>";
    h += "<thead><tr>";
    for (const std::string& c : Header) h += "<th>" + c + "</th>";
    h += "</tr></thead><tbody>";
    for (const auto& r : Rows) {
      h += "<tr>";
      // Numeric may be shorter than the row; columns beyond it are set as text.
      for (std::size_t k = 0; k < r.size(); ++k)
        h += (k < Numeric.size() && Numeric[k] ? "<td class=\"n\">" : "<td>") + r[k] + "</td>";
      h += "</tr>";
    }
    return h + "</tbody></table>\n";
  }
};

// NumericAfter(1, 8) marks the first column as text and the other seven as numbers. The second
// bound in the loop keeps it inside the vector when there are fewer columns than text columns.
std::vector<bool> NumericAfter(std::size_t textColumns, std::size_t all) {
  std::vector<bool> n(all, true);
  for (std::size_t k = 0; k < textColumns && k < all; ++k) n[k] = false;
  return n;
}

bool Wanted(const TStudyOptions& o, const std::string& part) {
  return std::find(o.Analyses.begin(), o.Analyses.end(), part) != o.Analyses.end();
}

// Reads the message and code from the refused document itself, so the page gives the reason the
// analysis gave.
std::string Refusal(const Json& doc) {
  return "<p class=\"refused\">Not available: " + Cell(At(doc, "message")) + " (code " +
         Cell(At(doc, "error")) + ")</p>\n";
}

// --- The parts --------------------------------------------------------------------

std::string CasePart(const Json& run) {
  std::string h = "<section><h2>The case</h2>\n";
  std::size_t seeds = 0;
  // Each item must hold a boolean seed: get throws on the null that At gives for a missing key.
  for (const Json& it : At(run, "items")) seeds += At(it, "seed").get<bool>() ? 1 : 0;
  std::string levels;
  // Levels are fractions in the document: 0.05 is shown as "5 %". The %g also hides the residue of
  // the multiplication, as in 0.07 * 100, which is slightly more than 7 in binary.
  for (const Json& l : At(run, "levels"))
    levels += (levels.empty() ? "" : ", ") + CFormat("%g %%", l.get<double>() * 100);
  h += "<p>" + std::to_string(At(run, "experts").size()) + " experts, " +
       std::to_string(At(run, "items").size()) + " items, " + std::to_string(seeds) +
       " of them seed items; quantiles at " + levels + ".</p>\n";
  // The number column comes first here and is right-aligned, so the flags are given one by one;
  // NumericAfter can only put text columns first.
  TTable experts{{"Nr.", "Expert", "Name"}, {}, {true, false, false}};
  for (const Json& e : At(run, "experts"))
    experts.Rows.push_back({Cell(At(e, "slot")), Cell(At(e, "id")), Cell(At(e, "name"))});
  h += experts.Html("Experts");
  TTable items{
      {"Nr.", "Item", "Name", "Scale", "Realisation"}, {}, {true, false, false, false, true}};
  for (const Json& it : At(run, "items"))
    items.Rows.push_back({Cell(At(it, "slot")), Cell(At(it, "id")), Cell(At(it, "name")),
                          Cell(At(it, "scale")), Cell(At(it, "realization"))});
  h += items.Html("Items (the seed items have a realisation)");
  return h + "</section>\n";
}

std::string ProvenancePart(const Json& run, bool unsaved) {
  std::string h = "<section><h2>Settings and provenance</h2>\n";
  h += "<p>Made by Orvane " + Cell(At(At(run, "orvane"), "version")) +
       " from the input files below; the results are those of <code>orvane-cli run</code> "
       "with these settings.</p>\n";
  // The hashes are of the files on disk, which then are not what was reported.
  if (unsaved)
    h += "<p class=\"unsaved\" data-unsaved-changes=\"true\"><b>Unsaved changes.</b> The case "
         "was reported as it was open in the desktop program, with changes that the input files "
         "below do not hold (their hashes are of the files on disk).</p>\n";
  TTable inputs{{"File", "Path", "Bytes", "SHA-256"}, {}, {false, false, true, false}};
  for (const Json& f : At(run, "inputs"))
    inputs.Rows.push_back({Cell(At(f, "role")), Cell(At(f, "path")), Cell(At(f, "bytes")),
                           "<code>" + Cell(At(f, "sha256")) + "</code>"});
  h += inputs.Html("Input files");
  TTable settings{{"Setting", "Value"}, {}, {false, false}};
  const Json& s = At(run, "settings");
  // Walked by iterator because the key is needed as the row's name. The ordered JSON type keeps
  // the rows in the order of the document.
  for (auto it = s.begin(); it != s.end(); ++it)
    if (!it.value().is_null()) settings.Rows.push_back({Esc(it.key()), Cell(it.value())});
  // Taken from the result of the run and not from its settings, and shown even when no setting is.
  settings.Rows.push_back({"significance level in force", Cell(At(run, "significance_level"))});
  h += settings.Html("Run settings (those not shown do not apply)");
  return h + "</section>\n";
}

std::string ScoresPart(const Json& run) {
  std::string h = "<section><h2>Expert scores and weights</h2>\n";
  TTable t{{"Expert", "Calibration", "Information (all items)", "Information (seeds)", "Seeds",
            "Unnormalised weight", "Normalised weight", "Weight with DM"},
           {},
           NumericAfter(1, 8)};
  // The decision maker's object is read with the same keys as an expert's, so one function fills
  // both kinds of row; a key that one of them lacks shows as a dash.
  const auto row = [&](const Json& e) {
    t.Rows.push_back({Cell(At(e, "id")), Cell(At(e, "calibration")), Cell(At(e, "mean_info_total")),
                      Cell(At(e, "mean_info_realization")), Cell(At(e, "calibration_seed_count")),
                      Cell(At(e, "unnormalized_weight")),
                      Cell(At(e, "normalized_weight_without_dm")),
                      Cell(At(e, "normalized_weight_with_dm"))});
  };
  for (const Json& e : At(run, "experts")) row(e);
  if (At(run, "decision_maker").is_object()) row(run["decision_maker"]);
  h += t.Html("The last row is the decision maker");
  return h + "</section>\n";
}

std::string QuantilesPart(const Json& run) {
  std::string h = "<section><h2>The decision maker's quantiles</h2>\n";
  TTable t{{"Item"}, {}, {}};
  for (const Json& l : At(run, "levels"))
    t.Header.push_back(CFormat("%g %%", l.get<double>() * 100));
  t.Header.push_back("Realisation");
  // Set only now, since the number of columns depends on the levels: 3 levels make 5 columns, of
  // which the first is text.
  t.Numeric = NumericAfter(1, t.Header.size());
  std::size_t i = 0;
  for (const Json& q : At(At(run, "decision_maker"), "quantiles")) {
    std::vector<std::string> r = {Cell(At(q, "item"))};
    for (const Json& v : At(q, "values")) r.push_back(Cell(v));
    // Pads a short list with dashes, or cuts a long one, so that the realisation falls in the last
    // column. With 3 levels the header has 5 entries and the row is brought to 4 before the
    // realisation is added.
    r.resize(t.Header.size() - 1, "&ndash;");
    // Quantiles and items are matched by position, not by id. Both lists must be in the same
    // order, with no more quantiles than items, and the counter must advance once for each row.
    r.push_back(Cell(At(At(run, "items")[i++], "realization")));
    t.Rows.push_back(std::move(r));
  }
  h += t.Html();
  return h + "</section>\n";
}

std::string RobustnessTable(const Json& doc, const char* on) {
  // A null is unequal to 0, so a document without an error code counts as refused as well.
  if (At(doc, "error") != 0 || !At(doc, "robustness").is_object()) return Refusal(doc);
  const Json& r = doc["robustness"];
  TTable t{{on, "Rel. info to DM (all)", "Rel. info to DM (seeds)", "Calibration",
            "Information (all)", "Information (seeds)"},
           {},
           NumericAfter(1, 6)};
  // The name arrives as HTML: the rows pass an escaped id, the totals their own bold markup.
  const auto row = [&](const std::string& name, const Json& x) {
    t.Rows.push_back({name, Cell(At(x, "rel_info_to_dm_total")),
                      Cell(At(x, "rel_info_to_dm_realization")), Cell(At(x, "calibration")),
                      Cell(At(x, "rel_info_total")), Cell(At(x, "rel_info_realization"))});
  };
  for (const Json& x : At(r, "rows")) row(Cell(At(x, "id")), x);
  row("<b>Worst</b>", At(At(r, "totals"), "worst"));
  row("<b>Median</b>", At(At(r, "totals"), "median"));
  // The wording hangs on the exact heading that RobustnessPart passes in; changing "Item left out"
  // there without changing it here would call the seed items experts.
  return t.Html(std::string("Leaving out one ") +
                (std::string(on) == "Item left out" ? "seed item" : "expert") +
                " at a time: the reduced decision maker against the full one");
}

std::string RobustnessPart(const Json& items, const Json& experts) {
  return "<section><h2>Robustness</h2>\n" + RobustnessTable(items, "Item left out") +
         RobustnessTable(experts, "Expert left out") + "</section>\n";
}

std::string ComparePart(const Json& cmp) {
  std::string h = "<section><h2>Comparison of weight methods</h2>\n";
  // The section is closed here too, so a refusal cannot leave the rest of the page inside it.
  if (At(cmp, "error") != 0) return h + Refusal(cmp) + "</section>\n";
  TTable t{{"Weights", "Calibration", "Information (all)", "Information (seeds)", "Combined score",
            "Significance level", "Experts with weight"},
           {},
           NumericAfter(1, 7)};
  for (const Json& d : At(cmp, "decision_makers"))
    t.Rows.push_back({Cell(At(d, "method")), Cell(At(d, "calibration")),
                      Cell(At(d, "mean_info_total")), Cell(At(d, "mean_info_realization")),
                      Cell(At(d, "combined_score")), Cell(At(d, "significance_level")),
                      Cell(At(d, "experts_with_weight")) + " of " + Cell(At(d, "experts"))});
  h += t.Html("One decision maker per weight method, with the run's other settings");
  return h + "</section>\n";
}

std::string CrossValPart(const Json& cv) {
  std::string h = "<section><h2>Cross-validation</h2>\n";
  if (At(cv, "error") != 0) return h + Refusal(cv) + "</section>\n";
  h += "<p>The decision maker built on a training set of seed items, scored on the other "
       "seed items against the equal-weight decision maker; ratios of performance over "
       "equal weights.</p>\n";
  TTable t{{"Train", "Test", "Splits", "Failed", "Performance higher", "Combined ratio, mean",
            "Combined ratio, median", "Calibration ratio, mean", "Information ratio, mean"},
           {},
           NumericAfter(0, 9)};
  // One row per size of the training set. The ratios lie two levels down, under the totals, and
  // any that is missing becomes a dash.
  for (const Json& s : At(cv, "train_sizes")) {
    const Json& tot = At(s, "totals");
    t.Rows.push_back({Cell(At(s, "train")), Cell(At(s, "test")), Cell(At(s, "splits_run")),
                      Cell(At(s, "failed")), Cell(At(tot, "performance_higher")),
                      Cell(At(At(tot, "combined_ratio"), "mean")),
                      Cell(At(At(tot, "combined_ratio"), "median")),
                      Cell(At(At(tot, "calibration_ratio"), "mean")),
                      Cell(At(At(tot, "information_ratio"), "mean"))});
  }
  h += t.Html();
  return h + "</section>\n";
}

// A plot with the small print of the document it shows and its caption.
std::string Figure(IPlotDrawing* drawing, const TPlotResult& plot, const std::string& caption,
                   const Json& doc) {
  // Checked before the plot's own result, so without a drawer not even the message of a refused
  // plot appears.
  if (drawing == nullptr) return {};
  if (!plot.Ok) return "<p class=\"refused\">" + Esc(Latin1ToUtf8(plot.Message)) + "</p>\n";
  // Two different captions are at work: the settings line goes into the picture, on a copy because
  // the plot is const, and the caption argument goes below it as ready HTML.
  TPlot withCaption = plot.Plot;
  withCaption.Caption = SettingsLine(doc);
  const std::string svg = drawing->Svg(withCaption);
  if (svg.empty()) return {};
  return "<figure>" + InlineSvg(svg) + "<figcaption>" + caption + "</figcaption></figure>\n";
}

// The class names n, meta, refused and unsaved are the ones written by the functions of this file
// and must change with them. The rule for svg inside a figure gives the pictures the width that
// InlineSvg takes away.
const char* const kStyle = R"(
body { font-family: "DejaVu Sans", Arial, sans-serif; font-size: 10pt; color: #222;
       max-width: 60em; margin: 1.5em auto; padding: 0 1em; line-height: 1.35; }
h1 { font-size: 16pt; margin-bottom: 0.2em; }
h2 { font-size: 13pt; border-bottom: 1px solid #999; margin-top: 1.6em; }
p.meta { color: #555; font-size: 9pt; margin-top: 0; }
table { border-collapse: collapse; margin: 0.6em 0 1em; font-size: 9pt; }
caption { text-align: left; font-style: italic; padding-bottom: 0.3em; }
th, td { border: 1px solid #bbb; padding: 2px 6px; vertical-align: top; }
th { background: #eee; text-align: left; }
td.n { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
code { font-size: 8pt; word-break: break-all; }
figure { margin: 1em 0; }
figure svg { width: 100%; height: auto; max-width: 900px; display: block; }
figcaption { font-size: 9pt; color: #444; margin-top: 0.3em; }
p.refused { color: #8a1c1c; }
p.unsaved { color: #8a4b00; }
@page { size: A4; margin: 15mm; }
@media print {
  body { max-width: none; margin: 0; padding: 0; font-size: 9pt; }
  section, table, figure { page-break-inside: avoid; break-inside: avoid; }
  h2 { page-break-after: avoid; break-after: avoid; }
}
)";

// The progress of the parts one after another as one measure that only
// grows: each part's steps scaled into its share (a part whose run comes
// before its analysis counts twice from 0: the measure waits for the second
// count to pass the first). A stop, once asked for, ends every later part.
class TPartsProgress : public TWorkCallback {
 public:
  // At least one part, so that the total told to the outer callback is never 0. The outer callback
  // is not owned and must outlive this object.
  TPartsProgress(TWorkCallback* outer, int parts) : outer_(outer), parts_(std::max(parts, 1)) {}
  // Has no lock of its own and relies on calls coming one at a time.
  bool Step(int done, int total, const std::string& what) override {
    if (stopped_) return false;
    // A total of 0 would divide by zero, so such a call repeats the last measure and only asks
    // whether to go on. The 1LL keeps the product from overflowing an int. In the second of 4
    // parts, step 30 of 120 gives 250 of the share, told as 1250 of 4000.
    if (total > 0)
      shown_ =
          std::max(shown_, static_cast<int>(1LL * kShare * std::clamp(done, 0, total) / total));
    if (!outer_->Step(part_ * kShare + shown_, parts_ * kShare, what)) stopped_ = true;
    return !stopped_;
  }
  // The next part starts; false once a stop was asked for.
  bool Next() {
    // Held at the last part so that the measure cannot pass the total. The count given to the
    // constructor must match the calls of Next: one call too many would set the measure back to
    // the start of the last part.
    if (part_ + 1 < parts_) ++part_;
    shown_ = 0;
    // Tells the outer callback where the part begins and lets it stop the work before the part's
    // run is started.
    return Step(0, 0, {});
  }
  bool Stopped() const { return stopped_; }

 private:
  static constexpr int kShare = 1000;
  TWorkCallback* outer_;
  int parts_;
  // Before the first part: Next has to be called once before any Step, or the measure would be
  // negative.
  int part_ = -1;
  int shown_ = 0;  // of the part's share
  bool stopped_ = false;
};

// A part's case: the case as it would be read again, with neither the
// decision makers nor the results of runs done on it, nor the quantiles a
// Bayesian update put in place of the experts' own.
std::unique_ptr<TCase> FreshCopy(const TCase& c) {
  std::unique_ptr<TCase> r = CopyCase(c).Copy;
  DropDecisionMakers(*r);
  // Only a case with the updates on needs its experts' quantiles put back. The flag is cleared as
  // well, so the copy does not claim updates it no longer holds.
  if (r->Settings.BayesianUpdates) {
    SwitchBayesianOff(*r);
    r->Settings.BayesianUpdates = false;
  }
  return r;
}

TStudyReport CancelledReport() {
  TStudyReport report;
  report.Code = ErrCancelled;
  return report;
}

TStudyReport Assemble(const TCase& source, const TProvenance& p, bool unsaved,
                      const TStudyOptions& options, IPlotDrawing* drawing) {
  TStudyReport report;
  // A copy, because its Work is about to point to the local progress object; the caller's options
  // keep their own callback.
  TStudyOptions o = options;
  // One for each call of next below: the main run, two for robustness, one each for the comparison
  // and the cross-validation, so 5 with everything wanted. Scores, quantiles and the first plots
  // use the main run and add none.
  const int parts = 1 + (Wanted(o, "robustness") ? 2 : 0) + (Wanted(o, "compare") ? 1 : 0) +
                    (Wanted(o, "crossval") ? 1 : 0);
  std::optional<TPartsProgress> progress;
  if (o.Run.Work != nullptr) {
    progress.emplace(o.Run.Work, parts);
    o.Run.Work = &*progress;
  }
  // Without a callback there is no progress object; the work then always goes on and never counts
  // as stopped.
  const auto next = [&progress] { return !progress || progress->Next(); };
  const auto stopped = [&progress] { return progress && progress->Stopped(); };

  if (!next()) return CancelledReport();
  auto c = FreshCopy(source);
  TViewState view;
  const TBatchRunResult run = PerformBatchRun(*c, view, o.Run);
  // Asked before run.Ok, so that a stopped run is reported as cancelled and not by whatever code
  // it ended with.
  if (stopped()) return CancelledReport();
  const Json runDoc = BatchRunJson(p, run);
  if (!run.Ok) {
    report.Code = run.Code;
    report.Message = run.Message;
    return report;
  }
  std::string body;
  body += CasePart(runDoc) + ProvenancePart(runDoc, unsaved);
  if (Wanted(o, "scores")) body += ScoresPart(runDoc);
  if (Wanted(o, "quantiles")) body += QuantilesPart(runDoc);

  std::string figures;
  const std::string caseName = Esc(Latin1ToUtf8(c->FileData.CaseName));
  if (Wanted(o, "plots")) {
    // A slot of 0 or less means there is no item to name, and Items is then not indexed. The plots
    // are still asked for, and Figure shows their message if they are not Ok.
    const int item = PlotItemSlot(*c, "");
    const std::string id =
        item > 0 ? Esc(Latin1ToUtf8(std::string(TrimSpaces(c->Items[item]->Id.str())))) : "";
    figures +=
        Figure(drawing, ItemPlot(*c, item),
               "The experts' and the decision maker's ranges on the seed item " + id + ".", runDoc);
    figures += Figure(
        drawing, DmDistributionPlot(*c, item),
        "The decision maker's cumulative distribution of " + id + " over the experts' (faint).",
        runDoc);
    figures += Figure(drawing, ScoresPlot(*c),
                      "Calibration against information over the seed items, with the "
                      "significance level in force.",
                      runDoc);
  }
  // The plots above read this copy after its run, so it cannot go earlier. Letting it go now means
  // that the later parts hold one working copy at a time besides the source.
  c.reset();
  if (Wanted(o, "robustness")) {
    Json docs[2];
    for (int k = 0; k < 2; ++k) {
      if (!next()) return CancelledReport();
      auto r = FreshCopy(source);
      TBatchRunOptions ro = o.Run;
      // The first round leaves out items and the second experts, the order in which RobustnessPart
      // takes the documents.
      ro.Robustness = k == 0 ? TRobustnessKind::Items : TRobustnessKind::Experts;
      ro.LeaveOut = 1;
      TViewState v;
      docs[k] = BatchRunJson(p, PerformBatchRun(*r, v, ro));
      if (stopped()) return CancelledReport();
      // Drawn inside the loop because the plot needs the case that was just run, which ends with
      // the round.
      if (k == 0 && Wanted(o, "plots") && docs[0]["error"] == 0)
        figures += Figure(drawing, RobustnessPlot(*r),
                          "Robustness on the seed items: each reduced decision maker against "
                          "the full one.",
                          docs[0]);
    }
    body += RobustnessPart(docs[0], docs[1]);
  }
  if (Wanted(o, "compare")) {
    if (!next()) return CancelledReport();
    auto r = FreshCopy(source);
    TViewState v;
    const TBatchCompare cmp = PerformBatchCompare(*r, v, o.Run, o.Run.Work);
    if (stopped()) return CancelledReport();
    body += ComparePart(CompareJson({"compare", p.CaseName, p.Inputs}, cmp));
  }
  if (Wanted(o, "crossval")) {
    if (!next()) return CancelledReport();
    auto r = FreshCopy(source);
    TViewState v;
    TBatchCrossValOptions co;
    co.Run = o.Run;
    // The run options may ask for a robustness analysis of their own, which is switched off for
    // the cross-validation.
    co.Run.Robustness = TRobustnessKind::None;
    co.CrossVal.Work = o.Run.Work;
    const TBatchCrossVal cv = PerformBatchCrossValidation(*r, v, co);
    if (stopped()) return CancelledReport();
    body += CrossValPart(CrossValJson({"crossval", p.CaseName, p.Inputs}, cv));
  }
  // Collected from the main run and the robustness part, and left out with its heading when
  // nothing was drawn.
  if (!figures.empty()) body += "<section><h2>Plots</h2>\n" + figures + "</section>\n";

  // Html is filled only here, at the end, so a refused or stopped report carries no half-made
  // page.
  report.Html =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<title>Study report: " +
      caseName + "</title>\n<style>" + kStyle +
      "</style>\n</head>\n<body>\n<h1>Study report: " + caseName + "</h1>\n" +
      "<p class=\"meta\">Orvane " + ProgramVersion() + ", documents of schema " +
      SchemaName("run") +
      "; every number is rounded here to 4 significant digits "
      "(the JSON and CSV outputs keep them whole).</p>\n" +
      body + "</body>\n</html>\n";
  report.Ok = true;
  return report;
}

}  // namespace

std::optional<std::vector<std::string>> ParseStudyAnalyses(const std::string& text,
                                                           std::string& unknown) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // The <= lets an empty word after the last comma be seen: "scores," fails with an empty unknown
  // word, and so does an empty text.
  while (start <= text.size()) {
    const std::size_t comma = text.find(',', start);
    const std::string word(TrimSpaces(
        text.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
    if (std::find(StudyAnalyses.begin(), StudyAnalyses.end(), word) == StudyAnalyses.end()) {
      unknown = word;
      return std::nullopt;
    }
    // A repeated word is taken once, at its first place: "scores, plots,scores" gives scores and
    // plots. The unknown argument is written only on failure.
    if (std::find(parts.begin(), parts.end(), word) == parts.end()) parts.push_back(word);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return parts;
}

std::string InlineSvg(const std::string& svg) {
  // Everything before the root element is cut away, and a text without one gives an empty result.
  std::size_t at = svg.find("<svg");
  if (at == std::string::npos) return {};
  std::string s = svg.substr(at);
  // The page sizes the picture by its view box, not by millimetres.
  const std::size_t end = s.find('>');
  for (const char* attr : {"width=\"", "height=\""}) {
    const std::size_t a = s.find(attr);
    if (a == std::string::npos || a > end) continue;
    const std::size_t close = s.find('"', a + std::string(attr).size());
    // The blank or line break before the attribute goes with it. From width="80mm" height="60mm"
    // viewBox="0 0 80 60" only the viewBox is left, with a single blank before it.
    const std::size_t from = a > 0 && (s[a - 1] == ' ' || s[a - 1] == '\n') ? a - 1 : a;
    s.erase(from, close + 1 - from);
  }
  return s;
}

TStudyReport MakeStudyReport(const std::string& caseArg, const TStudyOptions& o,
                             IPlotDrawing* drawing) {
  auto c = std::make_unique<TCase>();
  // A case that cannot be read ends here, with the loader's message and no run attempted.
  const LoadResult loaded = LoadCasePair(*c, caseArg);
  if (!loaded.ok()) {
    TStudyReport report;
    report.Code = ErrEngineException;
    report.Message = loaded.Message;
    return report;
  }
  // The inputs come from the load that filled this case, so the listed files are the ones it was
  // read from, and the page is made without the note on unsaved changes.
  const TProvenance p{"run", c->FileData.CaseName, CaseInputs(loaded, nullptr)};
  return Assemble(*c, p, false, o, drawing);
}

TStudyReport MakeStudyReport(const TCase& c, const std::vector<TInputFile>& files, bool unsaved,
                             const TStudyOptions& o, IPlotDrawing* drawing) {
  // The case is only read: Assemble takes it as const and runs each part on a copy. The file list
  // is printed as the caller gives it.
  return Assemble(c, {"run", c.FileData.CaseName, files}, unsaved, o, drawing);
}

}  // namespace orvane
