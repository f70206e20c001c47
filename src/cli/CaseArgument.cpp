#include "cli/CaseArgument.h"

#include <sys/stat.h>

#include <iostream>

#include "case/Utils.h"
#include "cli/Commands.h"
#include "files/CaseLoad.h"
#include "files/InputFiles.h"
#include "run/CheckMessages.h"

namespace orvane::cli {

CLI::Option* AddCaseArgument(CLI::App* cmd, std::string& caseArg) {
  return cmd->add_option("CASE", caseArg, "the .dtt or .rls file, or the case's base name")
      ->required()
      ->each(NoteCaseInputs);
}

void NoteCaseInputs(const std::string& caseArg) {
  const TCaseFileNames files = DeriveCaseFileNames(caseArg);
  NoteInputFile(files.Assessments);
  NoteInputFile(files.Realisations);
}

int LoadOrReport(TCase& c, const std::string& caseArg, std::size_t* warnings) {
  const LoadResult r = LoadCasePair(c, caseArg);
  if (warnings != nullptr) *warnings = r.Warnings.size();
  for (const TCaseWarning& w : r.Warnings) std::cerr << WarningLine(w) << '\n';
  if (r.ok()) return ExitOk;
  std::cerr << r.Message << '\n';
  return ExitLoadFailed;
}

int LoadWithProvenance(TCase& c, const std::string& caseArg, const std::string& command,
                       TProvenance& p, std::vector<TCaseWarning>* warnings) {
  const LoadResult r = LoadCasePair(c, caseArg);
  if (warnings != nullptr) *warnings = r.Warnings;
  for (const TCaseWarning& w : r.Warnings) std::cerr << WarningLine(w) << '\n';
  if (!r.ok()) {
    std::cerr << r.Message << '\n';
    return ExitLoadFailed;
  }
  std::vector<std::string> errors;
  p = {command, c.FileData.CaseName, CaseInputs(r, &errors)};
  for (const std::string& e : errors) std::cerr << "Warning: " << e << '\n';
  return ExitOk;
}

int CheckOrReport(TCase& c, int& checkCode) {
  checkCode = 0;
  if (!c.Experts[1]) {
    std::cerr << NoExpertsMessage << '\n';
    return ExitRefused;
  }
  checkCode = CheckAll(c);
  if (CheckAllowsRun(checkCode)) return ExitOk;
  std::cerr << CalculateCheckMessage(c, checkCode) << '\n';
  return ExitRefused;
}

}  // namespace orvane::cli
