// The check of a loaded case as the batch program's check command makes it:
// the Calculate check that every run makes first, then what a run would
// refuse for reasons of the case alone, then the run itself that the run
// command makes with the same options: a case the check passes is not refused
// by that run. What only some weight methods refuse is a warning that names
// them.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "batch/BatchRun.h"
#include "batch/Provenance.h"
#include "case/Globals.h"
#include "case/RunCodes.h"
#include "files/CaseWarnings.h"

namespace orvane {

struct TCaseCheckResult {
  bool Passed = false;
  TRunCode Code = RunOk;  // the refusal's code when not Passed (as the batch run gives it)
  std::string Message;    // the refusal's message when not Passed
  // Too few seed items for the calibration to say much, and the refusals
  // of runs with global or item weights.
  std::vector<TCaseWarning> Warnings;
  // What the check counted (once it passed the Calculate check: Counted).
  bool Counted = false;
  int Experts = 0;
  int Items = 0;
  int SeedItems = 0;
  int ValidAssessments = 0;
  // The valid assessments of seed items of the experts that take part: those
  // a run scores.
  int SeedAssessments = 0;
  // The N of every expert's calibration: the smallest seed count of the
  // experts that take part.
  int CalibrationSeedCount = 0;
  // The run made after the check passed: its code (then the check's, when
  // it failed), message and significance level in force.
  bool RunMade = false;
  TRunCode RunCode = RunOk;
  std::string RunMessage;
  float SigLevel = 0;
  // The run's settings (RunSettingsJson), as the run took them when it was
  // made.
  nlohmann::ordered_json Settings;
};

TCaseCheckResult CheckCaseForRun(TCase& c);

// The run the run command makes with these options, after a check that
// passed: a run that fails fails the check with its code and message; one
// whose DM optimisation stopped short of its highest level adds a warning.
void RunAfterCheck(TCase& c, const TBatchRunOptions& o, TCaseCheckResult& r);

// The check as a document: the head (settings: the run's and strict),
// error, message, passed (also by --strict), the counts, the run, and every
// warning (the readers' first, each with its file, line, field and text, and
// the line stderr shows).
nlohmann::ordered_json CheckJson(const TProvenance& p, const TCaseCheckResult& r, bool strict,
                                 const std::vector<TCaseWarning>& readerWarnings);

}  // namespace orvane
