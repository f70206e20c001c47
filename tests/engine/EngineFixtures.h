// Helpers of the engine tests: a built case made ready for the engine the way
// the run control does it (experts counted and checked, map built, DM made),
// and an engine that keeps its side file out of the source tree.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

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

// An engine with the given DM name.
inline TEngine QuietEngine(const std::string& dmName = "DM") {
  TEngine eng;
  eng.DmName = dmName;
  return eng;
}

inline int Dm(const TCase& c) { return c.ExpertCount + 1; }

// A panel of experts on seed items S1.. (realisation 10 * i, UNI) and target
// items T1.. (UNI, 5/50/95 %). hits[e][i] is the bin (1..4) in which expert
// e's assessment of seed item i catches the realisation; the quantiles are the
// realisation shifted by fractional offsets, so no whole number is nudged.
// Expert e assesses target t with (20 + e + t) + {-0.25, 0.5, 1.25} * (e + 1).
inline CaseBuilder PanelBuilder(const std::vector<std::vector<int>>& hits, int targets) {
  static const float kOffsets[5][3] = {{0, 0, 0},
                                       {0.5f, 1.5f, 2.5f},
                                       {-0.5f, 1.5f, 2.5f},
                                       {-1.5f, -0.5f, 2.5f},
                                       {-2.5f, -1.5f, -0.5f}};
  CaseBuilder b;
  const int seeds = hits.empty() ? 0 : static_cast<int>(hits[0].size());
  for (std::size_t e = 0; e < hits.size(); ++e) b.expert("E" + std::to_string(e + 1));
  for (int i = 1; i <= seeds; ++i)
    b.item("S" + std::to_string(i), "UNI", 10.0f * static_cast<float>(i));
  for (int t = 1; t <= targets; ++t) b.item("T" + std::to_string(t), "UNI");
  for (std::size_t e = 0; e < hits.size(); ++e) {
    const std::string id = "E" + std::to_string(e + 1);
    for (int i = 1; i <= seeds; ++i) {
      const float r = 10.0f * static_cast<float>(i);
      const float* o = kOffsets[hits[e][i - 1]];
      b.assess(id, "S" + std::to_string(i),
               {r + o[0] + 0.125f, r + o[1] + 0.125f, r + o[2] + 0.125f});
    }
    for (int t = 1; t <= targets; ++t) {
      const float centre = 20.0f + static_cast<float>(e) + static_cast<float>(t) + 0.375f;
      const float spread = static_cast<float>(e) + 2.0f;
      b.assess(id, "T" + std::to_string(t),
               {centre - 0.25f * spread, centre + 0.5f * spread, centre + 1.25f * spread});
    }
  }
  return b;
}

// Ten seed hits per pattern: 1 4 4 1 (C about 0.83), 0 5 5 0 (0.55),
// 3 3 3 1 (0.064), 5 0 0 5 (5.5e-10).
inline std::vector<int> Hits(int b1, int b2, int b3, int b4) {
  std::vector<int> h;
  for (int k = 0; k < b1; ++k) h.push_back(1);
  for (int k = 0; k < b2; ++k) h.push_back(2);
  for (int k = 0; k < b3; ++k) h.push_back(3);
  for (int k = 0; k < b4; ++k) h.push_back(4);
  return h;
}

}  // namespace orvane::test
