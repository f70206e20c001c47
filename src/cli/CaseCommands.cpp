// The case commands of the batch program: check (read a case as opening does
// and run the assessment check) and convert (read a case and write it under a
// new base name with the case writers).
#include <iostream>
#include <memory>
#include <string>

#include "case/Utils.h"
#include "cli/CaseArgument.h"
#include "cli/Commands.h"
#include "cli/OutputFiles.h"
#include "files/CaseLoad.h"
#include "files/RFiles.h"
#include "run/CaseCheck.h"
#include "run/CheckMessages.h"

namespace orvane::cli {

namespace {

// The --strict count covers two stages: LoadOrReport fills in the readers' number, then the
// check's own warnings are added. With 2 from the readers and 1 from the check the total is 3, and
// --strict returns ExitRefused. A failed load or check returns earlier, before any count is
// printed.
int RunCheck(const std::string& caseArg, bool strict) {
  auto c = std::make_unique<TCase>();
  std::size_t warnings = 0;
  if (const int rc = LoadOrReport(*c, caseArg, &warnings); rc != ExitOk) return rc;
  const TCaseCheckResult r = CheckCaseForRun(*c);
  if (!r.Passed) {
    std::cerr << r.Message << '\n';
    return ExitRefused;
  }
  for (const TCaseWarning& w : r.Warnings) std::cerr << WarningLine(w) << '\n';
  warnings += r.Warnings.size();
  std::cout << "Experts: " << r.Experts << '\n'
            << "Items: " << r.Items << '\n'
            << "Seed items: " << r.SeedItems << '\n'
            << "Valid assessments: " << r.ValidAssessments << '\n'
            << "Seed assessments: " << r.SeedAssessments << '\n';
  // This test comes after the counts have gone to stdout, so a strict refusal still shows them;
  // only the exit code and the last line on stderr differ.
  if (strict && warnings > 0) {
    std::cerr << "Refused by --strict: " << warnings << (warnings == 1 ? " warning" : " warnings")
              << '\n';
    return ExitRefused;
  }
  return ExitOk;
}

int RunConvert(const std::string& caseArg, const std::string& outBase, bool overwrite) {
  const TCaseFileNames out = DeriveCaseFileNames(outBase);
  int rc = ExitOk;
  // Existing outputs are refused before the case is read, so a name already in use costs no load.
  // RefuseExisting leaves the exit code in rc when it returns true.
  if (RefuseExisting({out.Assessments, out.Realisations}, overwrite, rc)) return rc;
  auto c = std::make_unique<TCase>();
  if (rc = LoadOrReport(*c, caseArg); rc != ExitOk) return rc;
  // Both files or neither: a new assessments file never lies beside the old
  // realisations file.
  if (const TWriteResult w = WriteCaseFiles(*c, out, ReplaceMode(overwrite)); !w.Ok)
    return ReportWriteFailure(w);
  // The paths reach stdout only after the write has succeeded, so a script can take them as the
  // files made.
  std::cout << out.Assessments << '\n' << out.Realisations << '\n';
  return ExitOk;
}

}  // namespace

void RegisterCaseCommands(CLI::App& app, CliContext& ctx) {
  auto* check = app.add_subcommand(
      "check",
      "Read a case (either file of the pair or their base name), check it as a run does, print "
      "its counts and warn about what reads without error but is almost certainly a mistake");
  // The option writes into this string during parsing, after this function has returned. The
  // callback's copy of the shared_ptr keeps it alive until then; ctx is held by reference and must
  // outlive the parse.
  auto checkCase = std::make_shared<std::string>();
  auto strict = std::make_shared<bool>(false);
  AddCaseArgument(check, *checkCase);
  check->add_flag("--strict", *strict, "any warning makes the check fail (exit 1)");
  check->callback([&ctx, checkCase, strict] { ctx.exitCode = RunCheck(*checkCase, *strict); });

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
}

}  // namespace orvane::cli
