// The progress-and-cancel callback of long engine work: the robustness
// analyses report every reduced run and the DM optimisation its candidate
// levels, and both stop cleanly at such a step when the callback says so.
// The run control (run/RunDlg.h) binds it to its listener and to a cancel
// request that another thread may make.
#pragma once

#include <string>

namespace orvane {

class TWorkCallback {
 public:
  virtual ~TWorkCallback() = default;
  // Called on the thread that runs the work, never concurrently with itself:
  // `done` of `total` steps are finished and `what` names the step that
  // starts ("Filtering Item: S3"; empty when the steps have no names or the
  // last one is done). The same values may come more than once. Returning
  // false stops the work at this step: it ends with ErrCancelled.
  virtual bool Step(int done, int total, const std::string& what) = 0;
};

}  // namespace orvane
