// The CASE argument that the case commands of the batch program share, and
// the first steps they take with it: load the case pair, check the
// assessments; each failure printed on stderr with its exit code.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "batch/Provenance.h"
#include "case/Globals.h"
#include "files/CaseWarnings.h"

namespace orvane::cli {

// Adds the required CASE positional: either file of the pair or their base
// name. Both files of the pair are noted as inputs, which no output may be.
CLI::Option* AddCaseArgument(CLI::App* cmd, std::string& caseArg);
void NoteCaseInputs(const std::string& caseArg);

// Whether a command works on the experts' assessments, so that a case
// without its .dtt cannot be taken, or on the case as it is.
enum class TNeeds { Experts, AnyHalf };

// Loads the case into c (empty); prints the readers' warnings (their number in
// *warnings), and on failure the message. ExitOk or ExitLoadFailed; for a
// command that needs the experts, a missing .dtt fails as a file that cannot
// be read ("Cannot open {path}: No such file or directory").
int LoadOrReport(TCase& c, const std::string& caseArg, std::size_t* warnings = nullptr,
                 TNeeds needs = TNeeds::Experts);

// LoadOrReport for a command whose document names its inputs: on success
// `p` holds the command, the case's name and the files read, with their
// hashes.
int LoadWithProvenance(TCase& c, const std::string& caseArg, const std::string& command,
                       TProvenance& p, std::vector<TCaseWarning>* warnings = nullptr);

// The assessment check on a loaded case, with its code in checkCode. ExitOk,
// or ExitRefused with the message printed when the case has no experts or the
// check does not allow a run.
int CheckOrReport(TCase& c, int& checkCode);

}  // namespace orvane::cli
