// Loading a case pair the way opening a case does: the assessments file first,
// then the realisations file, each only when it exists. For the batch
// commands and any other caller that needs a case from its file name.
#pragma once

#include <string>
#include <vector>

#include "case/Globals.h"
#include "files/RFiles.h"

namespace orvane {

enum class LoadStatus {
  Ok,          // at least one file was read, no line was bad
  NotFound,    // neither file of the pair exists
  LoadFailed,  // a bad line, or a file that could not be read: the case is empty again
};

struct LoadResult {
  LoadStatus Status = LoadStatus::Ok;
  TCaseFileNames Files;                // the derived pair
  bool AssessmentsRead = false;        // the .dtt file existed and was read
  bool RealisationsRead = false;       // the .rls file existed and was read
  bool RealisationsChosen = false;     // the name given ends in ".rls" (in this letter case)
  std::string Message;                 // what to show when Status is not Ok
  std::vector<TCaseWarning> Warnings;  // the readers' warnings, to show also on success
  bool ok() const { return Status == LoadStatus::Ok; }
};

// Reads the case named by `caseArg` (either file of the pair, or their base
// name) into `c`, which should be empty. Sets FileData.CaseFile and CaseName.
// On failure every record read so far is freed again.
LoadResult LoadCasePair(TCase& c, const std::string& caseArg);

// "Failed to load {title} file {path}. Check if this file exists and has
// proper format, at line {line}", followed by ": {cause}" when there is one.
std::string LoadFailureMessage(const std::string& title, const std::string& path, int line,
                               const std::string& cause = "");

// Frees every item, expert, decision maker and assessment of the case.
void FreeCaseRecords(TCase& c);

}  // namespace orvane
