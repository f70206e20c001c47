// The check of a loaded case as the batch program's check command makes it:
// the Calculate check that every run makes first, then what a run would
// refuse for reasons of the case alone. A case the check passes is not
// refused by a run with the default options (global weights) for a reason
// the check could have named; what only some weight methods refuse is a
// warning that names them.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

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
  // What the check counted (once it passed the Calculate check).
  int Experts = 0;
  int Items = 0;
  int SeedItems = 0;
  int ValidAssessments = 0;
  int SeedAssessments = 0;
};

TCaseCheckResult CheckCaseForRun(TCase& c);

// The check as a document: the head (settings: strict), error, message,
// passed (also by --strict), the counts, and every warning (the readers'
// first, each with its file, line, field and text, and the line stderr
// shows).
nlohmann::ordered_json CheckJson(const TProvenance& p, const TCaseCheckResult& r, bool strict,
                                 const std::vector<TCaseWarning>& readerWarnings);

}  // namespace orvane
