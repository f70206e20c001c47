/*
 * Generates reproducible studies of a chosen size and derives from them a study with gaps in one
 * expert's answers. The generator draws a truth and a spread for each item, then places each
 * expert's quantiles around that truth. The second function runs such a study once to find the
 * best calibrated expert, removes the decision makers and blanks the chosen answers.
 */
#include "support/GeneratedStudy.h"

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "case/Utils.h"
#include "run/RunDlg.h"

namespace orvane::test {

std::unique_ptr<TCase> GeneratedStudy(int experts, int items, unsigned seed) {
  const float levels[] = {0.05f, 0.5f, 0.95f};
  // All draws come from this one generator in a fixed order, so adding, removing or moving a draw
  // changes everything generated after it.
  std::mt19937 rng(seed);
  std::normal_distribution<double> normal(0.0, 1.0);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  auto c = std::make_unique<TCase>();
  c->HeaderLine = "* TALEM ASCII OUTPUT FILE. NQ=   3   QU=   5  50  95";
  c->Quantiles.Count = 3;
  for (int k = 0; k < 3; ++k) c->Quantiles.Levels[k + 1] = levels[k];
  UpdateMasses(c->Quantiles);
  c->FileData.CaseName = "study";
  std::vector<double> truth(static_cast<std::size_t>(items) + 1);
  std::vector<double> spread(truth.size());
  for (int i = 1; i <= items; ++i) {
    TItemRec* item = NewItemAt(*c, "I" + std::to_string(i), "Quantity " + std::to_string(i), i);
    const bool log = i % 2 == 0;
    item->Scale = log ? "LOG" : "UNI";
    // For LOG items truth and spread are kept as logarithms, and exp() brings them back to a value
    // between 1 and 1001. UNI truths lie between -100 and 100.
    truth[i] = log ? std::log(1 + 1000 * unit(rng)) : 200 * (unit(rng) - 0.5);
    spread[i] = log ? 0.3 + unit(rng) : 5 + 20 * unit(rng);
    if (i % 2 == 1 || i % 4 == 0) {
      item->HasRealization = true;
      item->Realization = static_cast<float>(log ? std::exp(truth[i]) : truth[i]);
    }
  }
  for (int e = 1; e <= experts; ++e) {
    TExpertRec* x = NewExpertAt(*c, "E" + std::to_string(e), "", e);
    // Bias moves all of an expert's medians the same way, in units of the item's spread;
    // confidence scales the width of the expert's ranges.
    const double bias = 0.7 * normal(rng);
    const double confidence = 0.15 + 1.5 * unit(rng);
    for (int i = 1; i <= items; ++i) {
      TAssessRec* a = NewAssessmentAt(*x, i);
      a->Item = c->Items[i].get();
      const bool log = i % 2 == 0;
      const double centre = truth[i] + spread[i] * (bias + 0.8 * normal(rng));
      const double scale = spread[i] * confidence * (0.7 + 0.6 * unit(rng)) * 0.5;
      for (int k = 1; k <= 3; ++k) {
        const double p = levels[k - 1];
        // Logistic quantile function: 5 % gives about -2.94, 50 % gives 0 and 95 % about +2.94, so
        // the median is the centre itself.
        const double v = centre + scale * std::log(p / (1 - p));
        a->Values[k] = static_cast<float>(log ? std::exp(v) : v);
      }
      // Rounding to float can make neighbouring quantiles equal. Going upwards, each is raised to
      // the next float above its predecessor where needed, which keeps them strictly increasing.
      for (int k = 2; k <= 3; ++k)
        if (!(a->Values[k] > a->Values[k - 1]))
          a->Values[k] = std::nextafter(a->Values[k - 1], 1e30f);
    }
  }
  return c;
}

TSkippedStudy StudyWhoseBestExpertSkipped(int experts, int items, unsigned seed,
                                          std::initializer_list<int> skipped) {
  TSkippedStudy s;
  s.Case = GeneratedStudy(experts, items, seed);
  TCase& c = *s.Case;
  // On this return and the one after a failed run Best stays 0, which tells the caller that no
  // expert was chosen.
  if (!CalculateCheckPassed(CalculateCheck(c, nullptr))) return s;
  {
    TViewState view;
    TRunDlg dlg(c, view);
    dlg.SetDmOptimisation(false);
    if (!dlg.RunCase()) return s;
    s.Best = 1;
    for (int e = 2; e <= c.ExpertCount; ++e)
      if (c.Experts[e]->Calibration > c.Experts[s.Best]->Calibration) s.Best = e;
    // The run's decision makers go before the answers change, since they were computed from the
    // full set.
    DropDecisionMakers(c, &view, nullptr);
    dlg.SetDmOptimisation(true);
  }
  for (const int j : skipped) {
    // The skipped numbers are item slots from 1 to `items`; the generator gives each expert an
    // assessment in every one of them.
    TAssessRec* a = AssessmentOf(c, s.Best, j);
    for (int k = 1; k <= c.Quantiles.Count; ++k) a->Values[k] = MissingValue;
  }
  CalculateCheck(c, nullptr);
  return s;
}

}  // namespace orvane::test
