// Generated studies for the benchmarks: experts with their own bias and over-
// or under-confidence give logistic quantiles around the truth of every item,
// so that calibrations range from good to hopeless; items alternate between
// LOG and UNI, the first `seeds` are seed items. A fixed seed gives every run
// the same study. Also the process's peak resident size for the counters.
#pragma once

#include <memory>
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

// The study ready for RunEngine: as MakeStudy, with the DM record made.
std::unique_ptr<TCase> MakeRunnableStudy(const TStudyShape& shape);

// The peak resident size of the process so far, in MB.
double PeakResidentMB();

}  // namespace orvane::bench
