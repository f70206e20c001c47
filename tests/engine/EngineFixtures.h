// Helpers of the engine tests: a built case made ready for the engine the way
// the run control does it (experts counted and checked, map built, DM made),
// and an engine that keeps its side file out of the source tree.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "case/Utils.h"
#include "engine/RunCalc.h"
#include "support/CaseBuilder.h"

namespace orvane::test {

// Counts and checks the experts, builds the map and creates the DM at
// ExpertCount + 1. Returns the check's code.
inline int PrepareRun(TCase& c, const std::string& dmName = "DM") {
  c.CheckedExpert = 0;
  c.CheckedSlot = 0;
  const int check = CheckAll(c);
  BuildAssessMap(c);
  EXPECT_TRUE(CreateDecisionMaker(c, dmName));
  return check;
}

// An engine that writes no side file (tests that look at it enable it).
inline TEngine QuietEngine(const std::string& dmName = "DM") {
  TEngine eng;
  eng.DmName = dmName;
  eng.WriteWeightsFile = false;
  return eng;
}

inline int Dm(const TCase& c) { return c.ExpertCount + 1; }

}  // namespace orvane::test
