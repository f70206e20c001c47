/*
 * Adds the CASE argument to a command, loads the case it names and turns the outcome into lines on
 * stderr and an exit code. Both loading functions read the pair of files, decide whether missing
 * experts refuse the case, and print the warnings before any failure message. The check before a
 * run works on a case that has been loaded already.
 */
#include "cli/CaseArgument.h"

#include <sys/stat.h>

#include <cerrno>
#include <iostream>

#include "case/CLocale.h"
#include "case/Utils.h"
#include "cli/Commands.h"
#include "files/CaseLoad.h"
#include "files/InputFiles.h"
#include "run/CheckMessages.h"

namespace orvane::cli {

CLI::Option* AddCaseArgument(CLI::App* cmd, std::string& caseArg) {
  // NoteCaseInputs runs while the command line is parsed, so both files are noted before the
  // command's own callback starts.
  return cmd->add_option("CASE", caseArg, "the .dtt or .rls file, or the case's base name")
      ->required()
      ->each(NoteCaseInputs);
}

void NoteCaseInputs(const std::string& caseArg) {
  const TCaseFileNames files = DeriveCaseFileNames(caseArg);
  NoteInputFile(files.Assessments);
  NoteInputFile(files.Realisations);
}

namespace {

// A case read without its .dtt, for a command that needs the experts: said
// as any file that cannot be read. True when it was refused.
bool RefuseWithoutExperts(const LoadResult& r, TNeeds needs) {
  // A load that failed has a message of its own, so only a successful one without the .dtt is
  // refused here.
  if (!r.ok() || r.AssessmentsRead || needs != TNeeds::Experts) return false;
  std::cerr << "Cannot open " << r.Files.Assessments << ": " << CSystemMessage(ENOENT) << '\n';
  return true;
}

// The readers' warnings; the missing .dtt of a refused case is its message.
void SayWarnings(const LoadResult& r, bool refused) {
  for (const TCaseWarning& w : r.Warnings) {
    if (refused && w.Kind == TWarningKind::MissingFile && w.File == r.Files.Assessments) continue;
    std::cerr << WarningLine(w) << '\n';
  }
}

}  // namespace

int LoadOrReport(TCase& c, const std::string& caseArg, std::size_t* warnings, TNeeds needs) {
  const LoadResult r = LoadCasePair(c, caseArg);
  // Counts the missing .dtt too, even when SayWarnings leaves it out.
  if (warnings != nullptr) *warnings = r.Warnings.size();
  const bool refused = RefuseWithoutExperts(r, needs);
  SayWarnings(r, refused);
  if (refused) return ExitLoadFailed;
  if (r.ok()) return ExitOk;
  std::cerr << r.Message << '\n';
  return ExitLoadFailed;
}

int LoadWithProvenance(TCase& c, const std::string& caseArg, const std::string& command,
                       TProvenance& p, std::vector<TCaseWarning>* warnings) {
  const LoadResult r = LoadCasePair(c, caseArg);
  if (warnings != nullptr) *warnings = r.Warnings;
  const bool refused = RefuseWithoutExperts(r, TNeeds::Experts);
  SayWarnings(r, refused);
  if (refused) return ExitLoadFailed;
  if (!r.ok()) {
    std::cerr << r.Message << '\n';
    return ExitLoadFailed;
  }
  std::vector<std::string> errors;
  // Filled only after a successful load; on failure `p` keeps what it held. Errors about the
  // inputs become warnings and do not fail the command.
  p = {command, c.FileData.CaseName, CaseInputs(r, &errors)};
  for (const std::string& e : errors) std::cerr << "Warning: " << e << '\n';
  return ExitOk;
}

int CheckOrReport(TCase& c, int& checkCode) {
  checkCode = 0;
  // Expert slots are filled from 1 on without a gap, so an empty slot 1 means no experts.
  // `checkCode` is then still 0, and only the return value tells of the refusal.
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
