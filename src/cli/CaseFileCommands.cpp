// The case commands of the batch program: check (read a case as opening does
// and run the assessment check) and convert (read a case and write it under a
// new base name with the case writers).
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "batch/BatchRun.h"
#include "batch/CaseCheck.h"
#include "case/CLocale.h"
#include "case/Utils.h"
#include "cli/CaseArgument.h"
#include "cli/Commands.h"
#include "cli/OutputFiles.h"
#include "cli/RunOptions.h"
#include "files/CaseLoad.h"
#include "files/CaseTables.h"
#include "files/InputFiles.h"
#include "files/RFiles.h"
#include "run/CheckMessages.h"

namespace orvane::cli {

namespace {

struct CheckArgs {
  std::string caseArg;
  bool strict = false;
  bool json = false;
  RunOptions run;
};

// The order decides which failure a caller sees: options that do not convert end it with ExitUsage
// before the case is read, then come load failures, then refusals by the check and the run. Counts
// and JSON go to stdout, messages and warnings to stderr.
int RunCheck(const CheckArgs& a) {
  std::string usage;
  const auto options = ToBatchRunOptions(a.run, usage);
  if (!options) {
    std::cerr << usage << '\n';
    return ExitUsage;
  }
  auto c = std::make_unique<TCase>();
  std::vector<TCaseWarning> readerWarnings;
  TProvenance provenance;
  // readerWarnings is kept for the JSON and the --strict count; the loader prints those warnings
  // itself, so they are not printed again below.
  if (const int rc = LoadWithProvenance(*c, a.caseArg, "check", provenance, &readerWarnings);
      rc != ExitOk)
    return rc;
  if (!a.run.weightsFile.empty())
    std::cerr << "Warning: --weights-file has no effect: check writes no weights file\n";
  for (const std::string& w : OptionWarnings(a.run, *c)) std::cerr << "Warning: " << w << '\n';
  TCaseCheckResult r = CheckCaseForRun(*c);
  // The check ends with the run that run makes with the same options.
  RunAfterCheck(*c, *options, r);
  // Printed before r.Passed is tested, so a check that fails still gives its document on stdout,
  // with the message on stderr and a nonzero exit code.
  if (a.json) std::cout << DumpJson(CheckJson(provenance, r, a.strict, readerWarnings)) << '\n';
  if (!r.Passed) {
    std::cerr << r.Message << '\n';
    // BatchUnknownExpert is answered as a usage error (2); every other refusal that r carries
    // gives 1.
    return r.Code == BatchUnknownExpert ? ExitUsage : ExitRefused;
  }
  for (const TCaseWarning& w : r.Warnings) std::cerr << WarningLine(w) << '\n';
  const std::size_t warnings = readerWarnings.size() + r.Warnings.size();
  const bool strict = a.strict;
  // With --json these lines are left out, so that stdout holds the JSON document alone and can be
  // parsed whole.
  if (!a.json)
    std::cout << "Experts: " << r.Experts << '\n'
              << "Items: " << r.Items << '\n'
              << "Seed items: " << r.SeedItems << '\n'
              << "Valid assessments: " << r.ValidAssessments << '\n'
              << "Seed assessments: " << r.SeedAssessments << '\n'
              << "Calibration seed count: " << r.CalibrationSeedCount << '\n';
  if (strict && warnings > 0) {
    std::cerr << "Refused by --strict: " << warnings << (warnings == 1 ? " warning" : " warnings")
              << '\n';
    return ExitRefused;
  }
  return ExitOk;
}

int RunConvert(const std::string& caseArg, const std::string& outBase, bool overwrite) {
  if (RefuseBaseWithoutName(outBase)) return ExitUsage;
  const TCaseFileNames out = DeriveCaseFileNames(outBase);
  int rc = ExitOk;
  if (RefuseExisting({out.Assessments, out.Realisations}, overwrite, rc)) return rc;
  auto c = std::make_unique<TCase>();
  // AnyHalf lets a case without its .dtt through, which TNeeds::Experts would turn into a load
  // failure: converting needs no experts' assessments. The number of warnings is not used here,
  // hence nullptr.
  if (rc = LoadOrReport(*c, caseArg, nullptr, TNeeds::AnyHalf); rc != ExitOk) return rc;
  // Both files or neither: a new assessments file never lies beside the old
  // realisations file.
  if (const TWriteResult w = WriteCaseFiles(*c, out, ReplaceMode(overwrite)); !w.Ok)
    return ReportWriteFailure(w);
  std::cout << out.Assessments << '\n' << out.Realisations << '\n';
  return ExitOk;
}

// levels and delimiter stay empty when their options are not given, and RunImport takes that as a
// request to find them: the levels from the column headings, the separator from a table's header.
struct ImportArgs {
  std::string assessments;
  std::string realisations;
  std::string outBase;
  std::string levels;
  std::string delimiter;
  bool strict = false;
  bool overwrite = false;
};

// The --delimiter word as the separator of the tables: ",", ";" or a tab
// ("tab" or the character itself); nullopt for anything else.
std::optional<char> SeparatorOf(const std::string& word) {
  if (word.empty()) return FindSeparator;
  if (word == "," || word == ";" || word == "\t") return word[0];
  // A shell may pass \t as two characters, a backslash and a t, so that spelling is taken beside
  // the real tab accepted above.
  if (word == "tab" || word == "\\t") return '\t';
  return std::nullopt;
}

// Cuts at each comma and keeps empty parts: "5,50,95" gives three parts, "5,,95" gives "5", an
// empty part and "95", and an empty text gives one empty part. RunImport therefore tests for an
// empty text first, so that no --levels means an empty list.
std::vector<std::string> SplitAtCommas(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    parts.push_back(text.substr(start, comma == std::string::npos ? comma : comma - start));
    if (comma == std::string::npos) return parts;
    start = comma + 1;
  }
}

// What can be refused is tested before the write: the options, existing outputs, the tables and,
// with --strict, their warnings. The case is built in memory first, so each of these exits leaves
// the output files as they were.
int RunImport(const ImportArgs& a) {
  const std::optional<char> separator = SeparatorOf(a.delimiter);
  if (!separator) {
    std::cerr << "--delimiter: expected \",\", \";\" or tab, got \"" << a.delimiter << "\"\n";
    return ExitUsage;
  }
  if (RefuseBaseWithoutName(a.outBase)) return ExitUsage;
  const TCaseFileNames out = DeriveCaseFileNames(a.outBase);
  int rc = ExitOk;
  // Both names are tested although an import of items alone writes no assessments file, because
  // that is known only once the tables are read.
  if (RefuseExisting({out.Assessments, out.Realisations}, a.overwrite, rc)) return rc;
  auto c = std::make_unique<TCase>();
  const TTablesRead r = CaseFromTableFiles(
      *c, a.assessments, a.realisations,
      a.levels.empty() ? std::vector<std::string>{} : SplitAtCommas(a.levels), *separator);
  if (!r.Ok) {
    std::cerr << r.Message << '\n';
    return ExitLoadFailed;
  }
  for (const TCaseWarning& w : r.Warnings) std::cerr << WarningLine(w) << '\n';
  if (a.strict && !r.Warnings.empty()) {
    std::cerr << "Refused by --strict: " << r.Warnings.size()
              << (r.Warnings.size() == 1 ? " warning" : " warnings") << "; nothing was written\n";
    return ExitRefused;
  }
  // A case without a quantile set (items only) has no assessments file.
  const TCaseFilesToWrite which{c->Quantiles.Count > 0, true};
  if (const TWriteResult w = WriteCaseFiles(*c, out, ReplaceMode(a.overwrite), which); !w.Ok)
    return ReportWriteFailure(w);
  // Only the paths of files written are printed, so an import without quantile levels names the
  // realisations file alone.
  if (which.Assessments) std::cout << out.Assessments << '\n';
  std::cout << out.Realisations << '\n';
  return ExitOk;
}

int RunExportCsv(const std::string& caseArg, const std::string& dir, bool overwrite, bool safe) {
  const std::string assessments = (std::filesystem::path(dir) / "assessments.csv").string();
  const std::string realisations = (std::filesystem::path(dir) / "realisations.csv").string();
  int rc = ExitOk;
  if (RefuseExisting({assessments, realisations}, overwrite, rc)) return rc;
  auto c = std::make_unique<TCase>();
  // Loading comes before the folder is made, so a case that cannot be read leaves no new folder
  // behind. A case without its .dtt is accepted here too.
  if (rc = LoadOrReport(*c, caseArg, nullptr, TNeeds::AnyHalf); rc != ExitOk) return rc;
  std::error_code ec;
  // Makes missing parent folders as well and reports no error for a folder that is already there;
  // the writers below need it to exist. The error_code form keeps a file system failure from
  // throwing, so it ends as a message and ExitRefused.
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::cerr << "Cannot create " << dir << ": " << CSystemMessage(ec.value()) << '\n';
    return ExitRefused;
  }
  SafeFileWriter a(assessments, ReplaceMode(overwrite));
  SafeFileWriter b(realisations, ReplaceMode(overwrite));
  // Both tables or neither, row by row through their temporary files.
  StartCsvTables(safe);
  // Rows are written only when both writers are ok. CommitTogether is called in either case, so
  // its result alone decides between ReportWriteFailure and success.
  if (a.ok() && b.ok()) WriteCaseTables(*c, a, b);
  if (const TWriteResult w = CommitTogether({&a, &b}); !w.Ok) return ReportWriteFailure(w);
  SayFormulaCells();
  std::cout << assessments << '\n' << realisations << '\n';
  return ExitOk;
}

}  // namespace

void RegisterCaseCommands(CLI::App& app, CliContext& ctx) {
  auto* check = app.add_subcommand(
      "check",
      "Read a case (either file of the pair or their base name), check it as a run does and "
      "make the run that run would make with the same options, print its counts and warn about "
      "what reads without error but is almost certainly a mistake");
  // The options write into the fields of this struct during parsing and the callback reads them
  // afterwards, so it must stay at one address and live as long as the callback, which the
  // captured shared_ptr ensures.
  auto checkArgs = std::make_shared<CheckArgs>();
  AddCaseArgument(check, checkArgs->caseArg);
  check->add_flag("--strict", checkArgs->strict, "any warning makes the check fail (exit 1)");
  check->add_flag("--json", checkArgs->json,
                  "print the check as JSON (counts, warnings, the input files) instead of the "
                  "counts");
  // The check ends with the run that run would make: it takes the run's options.
  AddRunOptions(check, checkArgs->run, false);
  check->callback([&ctx, checkArgs] { ctx.exitCode = RunCheck(*checkArgs); });

  auto* convert = app.add_subcommand(
      "convert", "Read a case and write both of its files under a new base name");
  auto convertCase = std::make_shared<std::string>();
  auto outBase = std::make_shared<std::string>();
  auto overwrite = std::make_shared<bool>(false);
  AddCaseArgument(convert, *convertCase);
  convert->add_option("OUTBASE", *outBase, "base name (or either file name) of the new case")
      ->required();
  convert->add_flag("--overwrite", *overwrite, "replace the files of an existing case");
  convert->callback([&ctx, convertCase, outBase, overwrite] {
    ctx.exitCode = RunConvert(*convertCase, *outBase, *overwrite);
  });

  auto ia = std::make_shared<ImportArgs>();
  auto* importCmd = app.add_subcommand(
      "import",
      "Make a case from two CSV tables: the assessments (one row per expert and item, one "
      "column per quantile level) and the realisations (one row per item)");
  // The function given to each runs on the path during parsing, before the import callback, so
  // both tables are already noted as inputs when RunImport tests its outputs. Without it, an
  // output that names one of the tables would not be known as an input.
  importCmd
      ->add_option("ASSESSMENTS", ia->assessments,
                   "CSV table with the columns expert, item, one per level (5%, 50%, 95%), "
                   "and optionally expert_name, expert_filtered")
      ->required()
      ->each([](const std::string& path) { NoteInputFile(path); });
  importCmd
      ->add_option("REALISATIONS", ia->realisations,
                   "CSV table with the columns item, realisation, scale, and optionally "
                   "full_name, filtered")
      ->required()
      ->each([](const std::string& path) { NoteInputFile(path); });
  importCmd->add_option("OUTBASE", ia->outBase, "base name (or either file name) of the new case")
      ->required();
  importCmd
      ->add_option("--levels", ia->levels,
                   "the quantile levels of the level columns in percent, such as 5,50,95 "
                   "(default: their headings)")
      ->type_name("LIST");
  // The word is taken as text, not as a char, because "tab" and "\t" are longer than one
  // character; SeparatorOf decides what is allowed, and RunImport prints the refusal.
  importCmd
      ->add_option("--delimiter", ia->delimiter,
                   "the cells' separator: \",\", \";\" or tab (default: \",\", or \";\" or tab "
                   "when a table's header has no \",\")")
      ->type_name("CHAR");
  importCmd->add_flag(
      "--strict", ia->strict,
      "any warning (a column left out, a gap, a rounded value) makes the import fail "
      "(exit 1) and nothing is written");
  importCmd->add_flag("--overwrite", ia->overwrite, "replace the files of an existing case");
  importCmd->callback([&ctx, ia] { ctx.exitCode = RunImport(*ia); });

  auto* exportCsv =
      app.add_subcommand("export-csv",
                         "Write a case as the two CSV tables import reads: DIR/assessments.csv and "
                         "DIR/realisations.csv");
  auto csvCase = std::make_shared<std::string>();
  auto csvDir = std::make_shared<std::string>();
  auto csvOverwrite = std::make_shared<bool>(false);
  auto csvSafe = std::make_shared<bool>(false);
  AddCaseArgument(exportCsv, *csvCase);
  exportCsv->add_option("DIR", *csvDir, "folder of the two tables (made when missing)")->required();
  exportCsv->add_flag("--overwrite", *csvOverwrite, "replace the tables of an earlier export");
  exportCsv->add_flag("--csv-safe", *csvSafe, CsvSafeHelp);
  exportCsv->callback([&ctx, csvCase, csvDir, csvOverwrite, csvSafe] {
    ctx.exitCode = RunExportCsv(*csvCase, *csvDir, *csvOverwrite, *csvSafe);
  });
}

}  // namespace orvane::cli
