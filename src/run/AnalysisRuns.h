// The analyses the run window starts besides RUN and the robustness buttons:
// cross-validation and leave-k-out robustness, each a RUN of a view of the
// case with the run window's controls followed by the analysis of that run.
// The case itself is not changed; the work may go to another thread.
#pragma once

#include <memory>
#include <string>

#include "case/Globals.h"
#include "engine/CrossValidation.h"
#include "engine/LeaveOut.h"
#include "run/RunDlg.h"

namespace orvane {

// A RUN of `view` (a case of its own, RunViewOf) with the controls; the code
// and message of a refused or failed RUN (RunOk and "" when it ran), with the
// engine of that run for the analysis after it.
struct TControlsRun {
  TRunCode Code = RunOk;
  std::string Message;
  float SigLevel = 0;
  TTestScores FullDm;  // its DM's calibration, seed information, combined score
  TEngine Engine;

  bool Ok() const { return Code == RunOk; }
};
TControlsRun RunWithControls(TCase& view, const TRunControls& controls);

// The refusals of cross-validation come before the RUN; a RUN refused before
// the engine refuses the cross-validation (its code and message become the
// cross-validation's), one that failed in the engine does not: each split is
// a training run of its own (FailedInTheEngine).
struct TCrossValRun {
  TControlsRun Run;
  TCrossValidation CrossVal;

  TRunCode Code() const { return CrossVal.Code; }
  const std::string& Message() const { return CrossVal.Message; }
};
TCrossValRun CrossValidateWithControls(TCase& view, const TRunControls& controls,
                                       const TCrossValOptions& o);

struct TLeaveOutRun {
  TControlsRun Run;
  TLeaveOut LeaveOut;

  TRunCode Code() const { return Run.Ok() ? LeaveOut.Code : Run.Code; }
  const std::string& Message() const { return Run.Ok() ? LeaveOut.Message : Run.Message; }
};
// The robustness buttons' refusals come first (robustness on items with
// equal or user weights, on experts with user weights).
TLeaveOutRun LeaveOutWithControls(TCase& view, const TRunControls& controls,
                                  const TLeaveOutOptions& o);

}  // namespace orvane
