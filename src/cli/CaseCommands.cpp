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
#include "run/CheckMessages.h"

namespace orvane::cli {

namespace {

int CountItems(const TCase& c) {
  int n = 0;
  while (n < MaxItems && c.Items[n + 1]) ++n;
  return n;
}

int CountValidAssessments(const TCase& c) {
  int n = 0;
  for (int e = 1; e <= c.ExpertCount; ++e) {
    if (c.Experts[e]) n += c.Experts[e]->ValidCount;
  }
  return n;
}

int RunCheck(const std::string& caseArg) {
  auto c = std::make_unique<TCase>();
  if (const int rc = LoadOrReport(*c, caseArg); rc != ExitOk) return rc;
  c->CheckedExpert = 0;
  c->CheckedSlot = 0;
  int code = 0;
  if (const int rc = CheckOrReport(*c, code); rc != ExitOk) return rc;
  if (const std::string w = CalculateCheckWarning(*c, code); !w.empty()) std::cerr << w << '\n';
  std::cout << "Experts: " << c->ExpertCount << '\n'
            << "Items: " << CountItems(*c) << '\n'
            << "Seed items: " << c->Settings.SeedItemCount << '\n'
            << "Valid assessments: " << CountValidAssessments(*c) << '\n'
            << "Seed assessments: " << c->Settings.SeedAssessCount << '\n';
  return ExitOk;
}

int RunConvert(const std::string& caseArg, const std::string& outBase, bool overwrite) {
  const TCaseFileNames out = DeriveCaseFileNames(outBase);
  int rc = ExitOk;
  if (RefuseExisting({out.Assessments, out.Realisations}, overwrite, rc)) return rc;
  auto c = std::make_unique<TCase>();
  if (rc = LoadOrReport(*c, caseArg); rc != ExitOk) return rc;
  // Both files or neither: a new assessments file never lies beside the old
  // realisations file.
  if (const TWriteResult w = WriteCaseFiles(*c, out, ReplaceMode(overwrite)); !w.Ok)
    return ReportWriteFailure(w);
  std::cout << out.Assessments << '\n' << out.Realisations << '\n';
  return ExitOk;
}

}  // namespace

void RegisterCaseCommands(CLI::App& app, CliContext& ctx) {
  auto* check = app.add_subcommand(
      "check",
      "Read a case (either file of the pair or their base name) and check its assessments");
  auto checkCase = std::make_shared<std::string>();
  AddCaseArgument(check, *checkCase);
  check->callback([&ctx, checkCase] { ctx.exitCode = RunCheck(*checkCase); });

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
