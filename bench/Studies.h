// Generated studies for the benchmarks: experts with their own bias and over-
// or under-confidence give logistic quantiles around the truth of every item,
// so that calibrations range from good to hopeless; items alternate between
// LOG and UNI, the first `seeds` are seed items. A fixed seed gives every run
// the same study. Also the process's peak resident size for the counters, and
// work run in a child process for the peak of that work alone.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "case/Globals.h"

namespace orvane::bench {

struct TStudyShape {
  int experts;
  int items;
  int seeds;
  std::vector<float> levels;
  unsigned seed = 7;
  // Experts close to calibrated, each with a bias and a confidence of its
  // own, so that nearly every expert gets a calibration score of its own
  // (nearly one candidate level per expert); otherwise many experts are
  // hopeless and share the calibration 0.
  bool distinctCalibrations = false;
};

// The studies of the benchmarks: 50 x 200 x 5 with 100 seed items, and the
// full size 1000 x 1000 x 3 with 500 seed items.
TStudyShape TypicalStudy();
TStudyShape FullStudy();

// The study, with the experts counted and checked and the assessment map
// built, as the Calculate check leaves it.
std::unique_ptr<TCase> MakeStudy(const TStudyShape& shape);

// The full size with nearly every expert at a calibration of its own (989
// candidate levels): the hardest panel for the DM optimisation.
TStudyShape HardStudy();

// The study ready for RunEngine: as MakeStudy, with the DM record made.
std::unique_ptr<TCase> MakeRunnableStudy(const TStudyShape& shape);

// The peak resident size of the process so far, in MB.
double PeakResidentMB();

struct TChildRun {
  bool Ok = false;
  double Seconds = 0;
  double PeakMB = 0;
};

// Runs `work` in a child process, so that PeakMB is the peak of that work and
// not of this process (which should stay small: build big studies in the
// child). Ok is whether it returned true; Seconds the child's wall time, start
// and exit included.
TChildRun RunInChild(const std::function<bool()>& work);

// The same for work that times its own part: it returns the seconds of that
// part, or nothing when it failed, and Seconds is that time.
TChildRun RunTimedInChild(const std::function<std::optional<double>()>& work);

}  // namespace orvane::bench
