/*
 * Generates random but repeatable studies for the benchmarks. MakeStudy draws a truth and a spread
 * for each item, then a bias and a confidence for each expert, and from these places the quantiles
 * of each assessment on a logistic curve. LOG items are handled in ln units and exponentiated only
 * when stored. All draws come from one generator in loop order, so adding or moving a draw changes
 * the study and its timings.
 */
#include "Studies.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "case/Utils.h"

namespace orvane::bench {

TStudyShape TypicalStudy() { return {50, 200, 100, {0.05f, 0.25f, 0.5f, 0.75f, 0.95f}}; }
TStudyShape FullStudy() { return {1000, 1000, 500, {0.05f, 0.5f, 0.95f}}; }

std::unique_ptr<TCase> MakeStudy(const TStudyShape& shape) {
  std::mt19937 rng(shape.seed);
  std::normal_distribution<double> normal(0.0, 1.0);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  auto c = std::make_unique<TCase>();
  const int n = static_cast<int>(shape.levels.size());
  c->Quantiles.Count = static_cast<Int16>(n);
  for (int k = 0; k < n; ++k) c->Quantiles.Levels[k + 1] = shape.levels[k];
  UpdateMasses(c->Quantiles);
  std::vector<double> truth(shape.items + 1), spread(shape.items + 1);
  for (int i = 1; i <= shape.items; ++i) {
    TItemRec* item = NewItemAt(*c, "I" + std::to_string(i), "", i);
    const bool log = i % 2 == 0;
    item->Scale = log ? "LOG" : "UNI";
    // In working units: ln of 1 to 1001 for LOG items, -100 to 100 for UNI items.
    truth[i] = log ? std::log(1 + 1000 * unit(rng)) : 200 * (unit(rng) - 0.5);
    spread[i] = log ? 0.3 + unit(rng) : 5 + 20 * unit(rng);
    if (i <= shape.seeds) {
      item->HasRealization = true;
      item->Realization = static_cast<float>(log ? std::exp(truth[i]) : truth[i]);
    }
  }
  for (int e = 1; e <= shape.experts; ++e) {
    TExpertRec* x = NewExpertAt(*c, "E" + std::to_string(e), "", e);
    double bias, confidence;
    if (shape.distinctCalibrations) {
      bias = 0.25 * normal(rng);
      confidence = 0.8 + 0.4 * unit(rng);
    } else {
      bias = 0.7 * normal(rng);
      confidence = 0.15 + 1.5 * unit(rng);
    }
    for (int i = 1; i <= shape.items; ++i) {
      TAssessRec* a = NewAssessmentAt(*x, i);
      a->Item = c->Items[i].get();
      const bool log = i % 2 == 0;
      double centre, scale;
      if (shape.distinctCalibrations) {
        // The truth falls where a logistic draw of the expert's own
        // distribution would, shifted by its bias and widened or narrowed
        // by its confidence.
        scale = spread[i] * (0.7 + 0.6 * unit(rng)) * 0.3;
        // Keeps the logarithm below finite, as the distribution can return exactly 0.
        const double u = std::clamp(unit(rng), 1e-9, 1 - 1e-9);
        // Solved from truth = centre + scale * (confidence * ln(u / (1 - u)) + bias). With bias 0
        // and confidence 1 the truth lies at the expert's own quantile u; a confidence above 1
        // pushes it further out, as for intervals that are too narrow.
        centre = truth[i] - scale * (confidence * std::log(u / (1 - u)) + bias);
      } else {
        centre = truth[i] + spread[i] * (bias + 0.8 * normal(rng));
        scale = spread[i] * confidence * (0.7 + 0.6 * unit(rng)) * 0.5;
      }
      for (int k = 1; k <= n; ++k) {
        const double p = shape.levels[k - 1];
        // Logistic quantile: p = 0.5 gives the centre and p = 0.95 gives centre + 2.94 * scale.
        // Levels must lie strictly between 0 and 1.
        const double v = centre + scale * std::log(p / (1 - p));
        a->Values[k] = static_cast<float>(log ? std::exp(v) : v);
      }
      for (int k = 2; k <= n; ++k) {
        // Rounding to float can make neighbours equal. Going upwards compares each value with one
        // already corrected, so a run of ties still ends up strictly increasing.
        if (!(a->Values[k] > a->Values[k - 1]))
          a->Values[k] = std::nextafter(a->Values[k - 1], 1e30f);
      }
    }
  }
  CheckAll(*c);
  BuildAssessMap(*c);
  return c;
}

std::unique_ptr<TCase> MakeRunnableStudy(const TStudyShape& shape) {
  auto c = MakeStudy(shape);
  CreateDecisionMaker(*c, "DM");
  return c;
}

double PeakResidentMB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Linux reports ru_maxrss in kilobytes. It is a high-water mark, so memory freed earlier still
  // counts.
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace orvane::bench
