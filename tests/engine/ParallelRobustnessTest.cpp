// The robustness analyses on several threads: whatever the number of threads,
// every row and the whole case afterwards are the same bit for bit; and every
// row agrees with the analysis as written (the reduced runs one by one on the
// case, each optimised level by level) within the rounding the incremental
// search brings, on a panel whose reduced runs change ranges, plans and
// calibrations, under every setting the analyses take.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "case/Utils.h"
#include "engine/EngineState.h"
#include "run/RunDlg.h"
#include "support/CaseBuilder.h"
#include "support/CaseDump.h"

namespace orvane {
namespace {

using test::CaseBuilder;

// Twelve experts, sixteen items (eleven seed items), LOG and UNI. Values
// depend on the expert and item numbers only; some are whole numbers (nudged),
// experts 3 and 4 share expert 2's values on the seed items (equal
// calibrations), expert 5 holds the lowest and expert 6 the highest value of
// many items (leaving either out changes ranges and informations), expert 7
// gives two invalid assessments, expert 8 is far off (no weight), and the last
// seed item has a realisation but not the flag.
std::unique_ptr<TCase> Panel() {
  CaseBuilder b;
  const int experts = 12, items = 16;
  auto itemId = [](int i) { return (i % 4 == 3 ? "T" : "S") + std::to_string(i); };
  for (int i = 1; i <= items; ++i) {
    const bool log = i % 2 == 0;
    const float at = static_cast<float>(i);
    const float truth = log ? 2.0f + 1.5f * at : -30.0f + 5.5f * at;
    if (i % 4 == 3)
      b.item(itemId(i), log ? "LOG" : "UNI");
    else
      b.item(itemId(i), log ? "LOG" : "UNI", truth);
  }
  for (int e = 1; e <= experts; ++e) b.expert("X" + std::to_string(e));
  for (int e = 1; e <= experts; ++e) {
    for (int i = 1; i <= items; ++i) {
      const bool log = i % 2 == 0;
      const bool seed = i % 4 != 3;
      const float at = static_cast<float>(i);
      const float truth = log ? 2.0f + 1.5f * at : -30.0f + 5.5f * at;
      const int like = (seed && (e == 3 || e == 4)) ? 2 : e;
      float bias = 0.15f * static_cast<float>((like * 7 + i * 3) % 11 - 5);
      float spread = 0.2f + 0.1f * static_cast<float>((like * 5 + i) % 9);
      if (e == 8) bias += 4.0f;
      if (e == 5) bias -= 1.5f;
      if (e == 6) bias += 1.5f;
      std::vector<float> v;
      for (float z : {-1.6f, 0.1f, 1.7f}) {
        const float t = bias + z * spread;
        float x = log ? truth * std::exp(0.35f * t) : truth + 7.0f * t;
        if ((like + i) % 5 == 0) x = std::round(x);
        v.push_back(x);
      }
      for (std::size_t k = 1; k < v.size(); ++k)
        if (!(v[k] > v[k - 1])) v[k] = v[k - 1] + 0.5f;
      if (e == 7 && (i == 2 || i == 9)) v[1] = MissingValue;
      b.assess("X" + std::to_string(e), itemId(i), v);
    }
  }
  auto c = b.build();
  c->Items[16]->HasRealization = false;
  return c;
}

struct Setting {
  const char* name;
  std::function<void(TRunDlg&)> set;
  bool onItems;  // the analysis on items takes it (not equal weights)
};

const Setting kSettings[] = {
    {"global", [](TRunDlg&) {}, true},
    {"item", [](TRunDlg& d) { d.NewWeight(WeightItem); }, true},
    {"global, typed level",
     [](TRunDlg& d) {
       d.SetDmOptimisation(false);
       d.SignLevelText = "0.002";
       d.SignLevelCheck();
     },
     true},
    {"equal",
     [](TRunDlg& d) {
       d.NewWeight(WeightEqual);
       d.SetDmOptimisation(false);
     },
     false},
    {"Bayesian updates", [](TRunDlg& d) { d.SetBayesianUpdates(true); }, true},
    {"chi2 old", [](TRunDlg& d) { d.SetChi2New(false); }, true},
    {"one third of the calibration power", [](TRunDlg& d) { d.CalPowerText = "0.33"; }, true},
};

struct Analysis {
  bool ok = false;
  TRunCode code = RunOk;
  std::vector<TRobustRec> rows;
  std::vector<std::string> dump;
  int onTheCase = 0;  // reduced runs made on the case, as written
};

Analysis Analyse(const Setting& s, bool onExperts, int threads, bool stepwise) {
  auto c = Panel();
  EXPECT_TRUE(CalculateCheckPassed(CalculateCheck(*c, nullptr)));
  TViewState view;
  TRunDlg dlg(*c, view);
  dlg.Engine().Threads = threads;
  dlg.Engine().StepwiseAnalysis = stepwise;
  dlg.Engine().StepwiseOptimisation = stepwise;
  s.set(dlg);
  Analysis a;
  a.ok = onExperts ? dlg.RobustnessOnExperts() : dlg.RobustnessOnItems();
  a.code = dlg.LastCode;
  a.onTheCase = dlg.Engine().State().RowsOnTheCase;
  if (onExperts) {
    for (int e = 1; e <= c->ExpertCount; ++e) a.rows.push_back(c->Experts[e]->Robust);
  } else {
    for (int i = 1; c->Items[i]; ++i)
      if (IsSeedItem(*c->Items[i])) a.rows.push_back(c->Items[i]->Robust);
  }
  a.dump = test::CaseDump(*c);
  return a;
}

std::vector<std::uint32_t> Bits(const TRobustRec& r) {
  return {std::bit_cast<std::uint32_t>(r.RelInfoToDmTotal),
          std::bit_cast<std::uint32_t>(r.RelInfoToDmRealiz),
          std::bit_cast<std::uint32_t>(r.RelInfoTotal),
          std::bit_cast<std::uint32_t>(r.RelInfoRealiz),
          std::bit_cast<std::uint32_t>(r.CombinedScore)};
}

TEST(ParallelRobustness, EveryRowAndTheCaseAreTheSameForAnyNumberOfThreads) {
  for (const Setting& s : kSettings) {
    for (bool onExperts : {true, false}) {
      if (!onExperts && !s.onItems) continue;
      SCOPED_TRACE(std::string(s.name) + (onExperts ? ", experts" : ", items"));
      const Analysis one = Analyse(s, onExperts, 1, false);
      ASSERT_TRUE(one.ok) << one.code;
      EXPECT_EQ(one.onTheCase, 0) << "every reduced run from the full run";
      for (int threads : {2, 3, 7}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        const Analysis many = Analyse(s, onExperts, threads, false);
        ASSERT_TRUE(many.ok);
        ASSERT_EQ(many.rows.size(), one.rows.size());
        for (std::size_t r = 0; r < one.rows.size(); ++r)
          EXPECT_EQ(Bits(many.rows[r]), Bits(one.rows[r])) << "row " << r + 1;
        EXPECT_TRUE(many.dump == one.dump) << test::DumpDifferences(one.dump, many.dump);
      }
    }
  }
}

double Relative(float a, float b) {
  const double scale =
      std::max({std::fabs(static_cast<double>(a)), std::fabs(static_cast<double>(b)), 1e-6});
  return std::fabs(static_cast<double>(a) - b) / scale;
}

TEST(ParallelRobustness, RowsAgreeWithTheAnalysisAsWritten) {
  double worst = 0;
  for (const Setting& s : kSettings) {
    for (bool onExperts : {true, false}) {
      if (!onExperts && !s.onItems) continue;
      SCOPED_TRACE(std::string(s.name) + (onExperts ? ", experts" : ", items"));
      const Analysis now = Analyse(s, onExperts, 3, false);
      const Analysis written = Analyse(s, onExperts, 1, true);
      EXPECT_EQ(written.onTheCase, static_cast<int>(written.rows.size()));
      ASSERT_EQ(now.ok, written.ok);
      ASSERT_EQ(now.code, written.code);
      ASSERT_EQ(now.rows.size(), written.rows.size());
      for (std::size_t r = 0; r < now.rows.size(); ++r) {
        SCOPED_TRACE("row " + std::to_string(r + 1));
        const TRobustRec& x = now.rows[r];
        const TRobustRec& y = written.rows[r];
        for (auto [a, b] : {std::pair{x.RelInfoToDmTotal, y.RelInfoToDmTotal},
                            std::pair{x.RelInfoToDmRealiz, y.RelInfoToDmRealiz},
                            std::pair{x.RelInfoTotal, y.RelInfoTotal},
                            std::pair{x.RelInfoRealiz, y.RelInfoRealiz},
                            std::pair{x.CombinedScore, y.CombinedScore}}) {
          worst = std::max(worst, Relative(a, b));
          EXPECT_LE(Relative(a, b), 1e-5) << a << " vs " << b;
        }
      }
    }
  }
  std::printf("worst relative difference from the analysis as written: %.3g\n", worst);
}

}  // namespace
}  // namespace orvane
