// The report commands of the batch program: questionnaire (the questionnaire
// text of a case), export (quantiles or distributions of chosen experts and
// items, tab-separated) and rangegraph (the text range graphs after a run).
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "case/CLocale.h"
#include "case/NumFormat.h"
#include "case/Utils.h"
#include "cli/CaseArgument.h"
#include "cli/Commands.h"
#include "cli/OutputFiles.h"
#include "cli/ReportOptions.h"
#include "cli/RunOptions.h"
#include "engine/RunCalc.h"
#include "files/CaseLoad.h"
#include "reports/ItemsBox.h"
#include "reports/QuantilesTable.h"
#include "reports/Questionnaire.h"
#include "reports/RangeGraph.h"
#include "run/CheckMessages.h"
#include "run/RunFields.h"

namespace orvane::cli {

namespace {

// Parts are taken as they stand, blanks included. An empty text gives no parts, "a,,b" gives three
// with an empty one in the middle, and a comma at the end adds none, so "a," gives just "a".
std::vector<std::string> SplitList(const std::string& list) {
  std::vector<std::string> parts;
  std::stringstream in(list);
  std::string part;
  while (std::getline(in, part, ',')) parts.push_back(part);
  return parts;
}

// The file an output command writes, with the default extension added as the
// save dialog does; refused (exitCode ExitNotReplaced) when it exists and
// --overwrite was not given.
bool ResolveOutput(std::string& path, std::string_view defaultExt, bool overwrite, int& exitCode) {
  // The path is changed in place, so the caller's prompts, write and messages all use the name
  // with its extension.
  path = WithDefaultExtension(path, defaultExt);
  return !RefuseExisting({path}, overwrite, exitCode);
}

// The outcome of an output command. The file may have appeared after the
// first look (another command writing it): it is refused as then.
int ReportOutcome(const TOutputOutcome& r, const std::string& path, const TOutputChannel& out,
                  const TFixedPrompts& prompts) {
  // Cancelled has two meanings. If a question was asked and the fixed answer was not to overwrite,
  // a file was in the way, which is the ExitNotReplaced case. Any other cancelled output is a
  // failed write and is handled further down, so this test has to come first.
  if (out.TargetExists() ||
      (r.Status == TOutputOutcome::Cancelled && !prompts.Asked.empty() && !prompts.Overwrites())) {
    std::cerr << NotReplacedMessage(path) << '\n';
    return ExitNotReplaced;
  }
  if (r.Status == TOutputOutcome::Failed) {
    std::cerr << r.Error << '\n';
    return ExitRefused;
  }
  if (r.Status == TOutputOutcome::Cancelled) {
    // The channel may have no error text; the path is then named, so that the user does not get an
    // empty line.
    std::cerr << (out.ErrorText().empty() ? "Cannot write " + path : out.ErrorText()) << '\n';
    return ExitRefused;
  }
  return ExitOk;
}

// --- questionnaire ------------------------------------------------------------------

struct QuestionnaireArgs {
  // levels matters only for a case without a quantile set of its own, but it is checked in any
  // case.
  std::string caseArg;
  std::string out;
  bool overwrite = false;
  std::string levels = "5,50,95";
};

// The quantile set the quantile dialog would end with: the case's own when
// it has one, else the levels given (in percent).
bool QuantileSetFromLevels(const std::string& text, TQuantileSet& q) {
  const auto parts = SplitList(text);
  // An empty text gives no parts and is refused, and so are more levels than a set can hold. This
  // check also keeps the writes to Levels below in range.
  if (parts.empty() || parts.size() > MaxQuantiles) return false;
  TQuantileSet set;
  set.Count = static_cast<Int16>(parts.size());
  for (std::size_t k = 0; k < parts.size(); ++k) {
    char* end = nullptr;
    const double p = CStrtod(parts[k].c_str(), &end);
    // The whole part must be a number, so "5%" is refused at the percent sign. 0 and 100 are
    // excluded, as the levels lie strictly between them.
    if (end == parts[k].c_str() || *end != '\0' || p <= 0 || p >= 100) return false;
    // Levels counts from 1 and holds fractions: "5,50,95" puts 0.05, 0.5 and 0.95 into Levels[1]
    // to Levels[3].
    set.Levels[k + 1] = static_cast<float>(p / 100.0);
    // Each level must exceed the one before, so "50,50" and "50,5" fail. The comparison is made on
    // the stored floats, so two percentages that differ too little to give different floats are
    // refused as well.
    if (k > 0 && !(set.Levels[k + 1] > set.Levels[k])) return false;
  }
  // The masses follow from the levels, so they are updated once all levels are in. q is assigned
  // only after that and keeps its old value on every refusal.
  UpdateMasses(set);
  q = set;
  return true;
}

// Parses the levels before it loads the case, so a bad --levels is a usage error even when the
// case has its own quantile set and would not need them.
int RunQuestionnaire(QuestionnaireArgs a) {
  TQuantileSet levels;
  if (!QuantileSetFromLevels(a.levels, levels)) {
    std::cerr << "--levels needs increasing percentages between 0 and 100, such as 5,50,95\n";
    return ExitUsage;
  }
  auto c = std::make_unique<TCase>();
  if (const int rc = LoadOrReport(*c, a.caseArg, nullptr, TNeeds::AnyHalf); rc != ExitOk) return rc;
  if (int rc = ExitOk; !ResolveOutput(a.out, ".txt", a.overwrite, rc)) return rc;
  TFixedPrompts prompts(a.out, a.overwrite);
  TOutputChannel out;
  // Handed to ExportQuestionnaire in the place of the quantile dialog. A set that the case already
  // has is left alone.
  auto choose = [&](TCase& cs) {
    if (cs.Quantiles.Count == 0) cs.Quantiles = levels;
  };
  const TOutputOutcome r = ExportQuestionnaire(*c, out, prompts, choose);
  if (const int rc = ReportOutcome(r, a.out, out, prompts); rc != ExitOk) return rc;
  // This is only a warning: the questionnaire has been written by now, and the command still
  // succeeds.
  if (QuestionnaireAsksByIds(*c))
    std::cerr << "Warning: no item has a full name, the wording of its question: the "
                 "questionnaire asks for every item by its id\n";
  std::cout << a.out << '\n';
  return ExitOk;
}

// --- export ---------------------------------------------------------------------------

struct ExportArgs {
  // The fields depend on each other: RunExport accepts either out or perPair, perPair only with
  // distributions, and longForm only with quantiles. The run options serve when the case has to be
  // run first, and their overshoot also when distributions are exported without a run.
  std::string kind;
  std::string caseArg;
  std::string experts;
  std::string items;
  std::string out;
  bool perPair = false;
  bool overwrite = false;
  bool longForm = false;
  bool csvSafe = false;
  NumberOptions number;
  RunOptions run;
};

// A name in the list that no record of the case has.
bool NamesAnUnknownRecord(const TCheckList& list, const std::string& names) {
  // Also true for a mistyped id. RunExport then runs the case in vain, and TickNamed refuses the
  // name afterwards, when the decision makers have joined the list.
  for (const std::string& name : SplitList(names)) {
    bool found = false;
    for (const std::string& known : list.Names) found = found || SameId(known, name);
    if (!found) return true;
  }
  return false;
}

// The quantiles in long form to the file or the standard output.
int WriteLongQuantiles(const TCase& c, const TCheckList& experts, const TCheckList& items,
                       const ExportArgs& a) {
  int pairs = 0;
  // Must come before the table is built: the guard acts on the cells while they are made, and
  // SayFormulaCells later reports what was counted since.
  StartCsvTables(a.csvSafe);
  const std::string text = LongQuantilesCsv(c, experts, items, &pairs);
  // Tested before any output, so no file is made and an existing one is not replaced when there is
  // nothing but a header to write.
  if (pairs == 0) {
    std::cerr << "None of the chosen experts assessed any of the chosen items\n";
    return ExitRefused;
  }
  if (a.out == "-") {
    // The table goes to stdout and is flushed before the warning goes to stderr, so the two keep
    // their order on a terminal.
    std::cout << text << std::flush;
    SayFormulaCells();
    return ExitOk;
  }
  // ReplaceMode repeats the check for an existing file at the moment of writing, since the file
  // may have appeared after RunExport looked.
  const TWriteResult w = ReplaceFileContents(a.out, text, ReplaceMode(a.overwrite));
  if (!w.Ok) return ReportWriteFailure(w);
  SayFormulaCells();
  std::cout << a.out << '\n';
  return ExitOk;
}

// Ticks the named entries (all of them when no list was given); false and a
// message for a name the list does not hold.
bool TickNamed(TCheckList& list, const std::string& names, const char* what) {
  if (names.empty()) {
    list.ToggleAll();
    return true;
  }
  for (const std::string& name : SplitList(names)) {
    bool found = false;
    // The loop goes on after a match, so every entry with the same id is ticked. At an unknown
    // name the entries found before it stay ticked; the caller has to give up the list then, as
    // RunExport does.
    for (std::size_t n = 0; n < list.Names.size(); ++n) {
      if (SameId(list.Names[n], name)) {
        list.Ticked[n] = true;
        found = true;
      }
    }
    if (!found) {
      std::cerr << NoSuchRecordMessage(what, name) << '\n';
      return false;
    }
  }
  return true;
}

// The distributions run through the intrinsic ranges; a batch export has had
// no run, so the assessments are checked and the ranges computed here.
int PrepareDistributions(TCase& c, const std::optional<std::string>& overshoot) {
  // The overshoot is taken as a run takes it, and refused in the words of the
  // run's check.
  if (overshoot) {
    // The text is parsed before anything in the case is changed, so an illegal value leaves its
    // settings alone.
    const std::optional<float> k = IntrinsicRangeValue(*overshoot);
    if (!k) {
      std::cerr << "Illegal Intrinsic Range parameter\n";
      return ExitRefused;
    }
    // Takes the place of the value loaded with the case, and has to be set before the ranges are
    // computed from it.
    c.Settings.IntrinsicRange = *k;
  }
  int code = 0;
  // The steps build on each other: the assessments are checked, then mapped, and only then are the
  // ranges computed. A case that fails the check gets no ranges.
  if (const int rc = CheckOrReport(c, code); rc != ExitOk) return rc;
  BuildAssessMap(c);
  TEngine eng;
  ComputeAllIntrinsicRanges(c, eng);
  return ExitOk;
}

int RunExport(ExportArgs a) {
  const bool distributions = a.kind == "distributions";
  // Exactly one of the two must be given. With both, the test reads true == true, with neither
  // false == false, and either way the command stops.
  if (a.perPair == !a.out.empty()) {
    std::cerr << "Give either --out FILE (- for standard output) or --per-pair\n";
    return ExitUsage;
  }
  if (a.perPair && !distributions) {
    std::cerr << "--per-pair is for the distributions export only\n";
    return ExitUsage;
  }
  if (a.longForm && distributions) {
    std::cerr << "--long is for the quantiles export only\n";
    return ExitUsage;
  }
  auto c = std::make_unique<TCase>();
  if (const int rc = LoadOrReport(*c, a.caseArg); rc != ExitOk) return rc;
  // A decision maker joins the experts' list after a run, as in the export
  // dialog: a name that is no expert's runs the case first.
  bool ran = false;
  // The list made here serves the test alone. Without --experts all experts are meant, so no run
  // is needed.
  if (!a.experts.empty() && NamesAnUnknownRecord(ExportExpertList(*c), a.experts)) {
    TViewState view;
    const RunOutcome run = RunOnCase(*c, view, a.run);
    // The message is shown before the exit code is looked at, so that a failed run is explained
    // too.
    SayRunMessage(run, a.run);
    if (run.exitCode != ExitOk) return run.exitCode;
    ran = true;
  }
  // The lists are made only now, because a run above may have added the decision maker to the
  // experts.
  TCheckList experts = ExportExpertList(*c);
  TCheckList items = ExportItemList(*c);
  if (experts.Names.empty() || items.Names.empty()) {
    std::cerr << "The case has no assessments to export\n";
    return ExitRefused;
  }
  // The experts are looked up first; if one is unknown, the items are not looked up, so a single
  // message appears.
  if (!TickNamed(experts, a.experts, "expert") || !TickNamed(items, a.items, "item"))
    return ExitUsage;
  if (a.longForm) {
    if (a.out.empty() || a.perPair) {
      std::cerr << "--long writes one CSV table: give --out FILE.csv or --out -\n";
      return ExitUsage;
    }
    // "-" stands for standard output and has no file to check. The name is used as given: the long
    // form gets no default extension, unlike the .dis of the other export.
    if (int rc = ExitOk; a.out != "-" && RefuseExisting({a.out}, a.overwrite, rc)) return rc;
    return WriteLongQuantiles(*c, experts, items, a);
  }
  // After a run the intrinsic ranges are the run's.
  if (distributions && !ran)
    if (const int rc = PrepareDistributions(*c, a.run.overshoot); rc != ExitOk) return rc;

  const bool toStdout = a.out == "-";
  // "-" has to be kept out of ResolveOutput, which would treat it as a file name, and --per-pair
  // has no path to resolve.
  if (int rc = ExitOk; !a.perPair && !toStdout && !ResolveOutput(a.out, ".dis", a.overwrite, rc))
    return rc;
  TNumFormat format = FormatOf(a.number);
  // For standard output the export writes into this text clipboard, and the text is printed after
  // the outcome has been checked. A failed export thus leaves nothing on stdout.
  TTextClipboard clip;
  TOutputChannel out;
  out.Clipboard = &clip;
  TFixedPrompts prompts(a.out, a.overwrite);
  const TExportDestination dest = a.perPair  ? TExportDestination::PerPair
                                  : toStdout ? TExportDestination::Clipboard
                                             : TExportDestination::SingleFile;
  const TExportOutcome r = ExportItems(
      *c, out, prompts, format, distributions ? TExportKind::Distributions : TExportKind::Quantiles,
      dest, experts, items);
  if (const int rc = ReportOutcome(r, a.out, out, prompts); rc != ExitOk) return rc;
  // Comes after ReportOutcome, so that a failed write is reported as such and not as an empty
  // choice.
  if (r.Columns == 0) {
    std::cerr << "None of the chosen experts assessed any of the chosen items\n";
    return ExitRefused;
  }
  if (toStdout)
    std::cout << clip.GetText() << std::flush;
  else if (!a.perPair)
    std::cout << a.out << '\n';
  // Names of written files go to stdout, one per line, for scripts to read; renamed pairs and
  // failures go to stderr.
  for (const TPairRename& renamed : r.Renamed) std::cerr << PairRenameMessage(renamed) << '\n';
  for (const std::string& written : r.WrittenFiles) std::cout << written << '\n';
  for (const std::string& failed : r.FailureMessages) std::cerr << failed << '\n';
  // One failed pair is enough for ExitRefused, although the files of the other pairs have been
  // written and listed.
  return r.FailedFiles.empty() ? ExitOk : ExitRefused;
}

// --- rangegraph -----------------------------------------------------------------------

struct RangeGraphArgs {
  // An empty out means printing to stdout. The overwrite flag covers both out and the weights file
  // of the run options.
  std::string kind;
  std::string caseArg;
  RunOptions run;
  std::string out;
  bool overwrite = false;
  NumberOptions number;
};

int RunRangeGraph(RangeGraphArgs a) {
  // The option check lets only "experts" and "items" through, so anything but "experts" is
  // itemwise. The mode also picks the default extension, .rge or .rgi.
  const int mode = a.kind == "experts" ? RangeExpertwise : RangeItemwise;
  const std::string ext = mode == RangeExpertwise ? ".rge" : ".rgi";
  auto c = std::make_unique<TCase>();
  if (const int rc = LoadOrReport(*c, a.caseArg); rc != ExitOk) return rc;
  // Both output files are checked before the run, so a file in the way is refused without
  // computing first.
  if (int rc = ExitOk; !a.out.empty() && !ResolveOutput(a.out, ext, a.overwrite, rc)) return rc;
  if (const int rc = CheckWeightsFile(a.run, a.overwrite); rc != ExitOk) return rc;
  // The graphs come after a run, so that the decision maker's lines appear.
  TViewState view;
  const RunOutcome run = RunOnCase(*c, view, a.run);
  SayRunMessage(run, a.run);
  if (run.exitCode != ExitOk) return run.exitCode;
  // The weights file is written before the graph. If that fails, the command ends without a graph.
  if (const int rc = WriteWeightsFileIfAsked(a.run, run.result, a.overwrite); rc != ExitOk)
    return rc;

  TEngine eng;
  // The engine made here is new and did not do the run, so it is given the DM's name from the
  // record one slot past the experts. The record is tested first, since there may be none.
  if (c->ExpertCount > 0 && c->Experts[c->ExpertCount + 1])
    eng.DmName = c->Experts[c->ExpertCount + 1]->Id.str();
  TNumFormat format = FormatOf(a.number);
  const std::vector<std::string> lines = BuildRangeGraph(*c, eng, format, mode);
  if (a.out.empty()) {
    std::cout << RangeGraphText(lines) << std::flush;
    return ExitOk;
  }
  TFixedPrompts prompts(a.out, a.overwrite);
  TOutputChannel out;
  // ReportOutcome takes out and prompts by reference, so it reads their state after the save,
  // although all are arguments of the same call.
  if (const int rc = ReportOutcome(SaveRangeGraph(lines, mode, out, prompts, c->FileData.CaseName),
                                   a.out, out, prompts);
      rc != ExitOk)
    return rc;
  std::cout << a.out << '\n';
  return ExitOk;
}

}  // namespace

// Each command's arguments live in a shared pointer that its callback holds, because the options
// are parsed into them after this function has returned. The callbacks pass a copy, since the Run
// functions add extensions to the paths.
void RegisterReportCommands(CLI::App& app, CliContext& ctx) {
  auto qa = std::make_shared<QuestionnaireArgs>();
  auto* questionnaire = app.add_subcommand(
      "questionnaire",
      "Write the questionnaire of a case: the quantiles of every item with a wording");
  AddCaseArgument(questionnaire, qa->caseArg);
  questionnaire
      ->add_option("OUT", qa->out, "the questionnaire file (.txt added when it has no extension)")
      ->required();
  questionnaire->add_flag("--overwrite", qa->overwrite, "replace an existing file");
  questionnaire->add_option("--levels", qa->levels,
                            "quantile levels in percent for a case without experts or quantile "
                            "set (default 5,50,95)");
  questionnaire->callback([&ctx, qa] { ctx.exitCode = RunQuestionnaire(*qa); });

  auto ea = std::make_shared<ExportArgs>();
  auto* exportCmd = app.add_subcommand(
      "export", "Export chosen experts' quantiles or distributions of chosen items, tab-separated");
  exportCmd->add_option("KIND", ea->kind, "quantiles or distributions")
      ->required()
      ->check(CLI::IsMember({"quantiles", "distributions"}));
  AddCaseArgument(exportCmd, ea->caseArg);
  exportCmd->add_option("--experts", ea->experts, "expert ids, comma-separated (default all)");
  exportCmd->add_option("--items", ea->items, "item ids, comma-separated (default all)");
  exportCmd->add_option("--out", ea->out, "one file for all columns (.dis added), - for stdout");
  exportCmd->add_flag(
      "--per-pair", ea->perPair,
      "distributions: append to one EXPERT_ITEM.dis file per pair in the case's folder");
  exportCmd->add_flag("--overwrite", ea->overwrite, "replace an existing --out file");
  exportCmd->add_flag("--long", ea->longForm,
                      "quantiles: one CSV row per expert, item and level (expert,item,level,"
                      "value), a missing value as an empty cell");
  exportCmd->add_flag("--csv-safe", ea->csvSafe, std::string("--long: ") + CsvSafeHelp);
  // The false leaves out --width, so the field width keeps its default for this export.
  AddNumberOptions(exportCmd, ea->number, false);
  AddRunOptions(exportCmd, ea->run, false);
  exportCmd->footer(std::string("A decision maker's id in --experts (DMaker 1, or the --dm-name) "
                                "runs the case first with the run options. ") +
                    ExitCodesHelp);
  exportCmd->callback([&ctx, ea] { ctx.exitCode = RunExport(*ea); });

  auto ra = std::make_shared<RangeGraphArgs>();
  auto* rangegraph = app.add_subcommand(
      "rangegraph", "Run a case and draw its range graph, expertwise or itemwise, as text");
  rangegraph->add_option("KIND", ra->kind, "experts (one block per expert) or items")
      ->required()
      ->check(CLI::IsMember({"experts", "items"}));
  AddCaseArgument(rangegraph, ra->caseArg);
  AddRunOptions(rangegraph, ra->run, false);
  rangegraph->add_option("--out", ra->out,
                         "save to FILE (.rge or .rgi added when it has no extension) instead "
                         "of printing");
  rangegraph->add_flag("--overwrite", ra->overwrite,
                       "replace an existing --out file or --weights-file");
  AddNumberOptions(rangegraph, ra->number, false);
  rangegraph->callback([&ctx, ra] { ctx.exitCode = RunRangeGraph(*ra); });
}

}  // namespace orvane::cli
