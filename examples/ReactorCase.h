// The bundled example case "reactor": a reliability study of a pressurised
// water reactor with six experts of different quality, ten seed items and
// four target items. Built in code so that the committed files are exactly
// what the program's own writers produce from it.
#pragma once

#include <cmath>
#include <memory>
#include <string>

#include "case/Utils.h"
#include "files/RFiles.h"

namespace orvane::example {

struct ItemSpec {
  const char* id;
  const char* fullName;
  const char* scale;
  long double value;  // the realisation of a seed item, the hidden truth of a target
  bool seed;
  long double spread;  // one standard deviation: relative for UNI, in ln units for LOG
};

inline constexpr ItemSpec kItems[] = {
    {"PumpFailRate", "Failure probability of an emergency feedwater pump on demand [per demand]",
     "LOG", 3.2e-3L, true, 0.9L},
    {"ReliefLeak", "Frequency of a stuck-open pressuriser relief valve [per reactor-year]", "LOG",
     1.5e-4L, true, 1.0L},
    {"WeldCrack", "Depth of the deepest crack found in the 2024 primary weld inspection [mm]",
     "UNI", 4.8L, true, 0.25L},
    {"ConcStrength", "Mean 28-day compressive strength of the containment concrete [MPa]", "UNI",
     41.5L, true, 0.12L},
    {"DieselStart", "Probability that an emergency diesel generator fails to start [per demand]",
     "LOG", 8.0e-3L, true, 0.8L},
    {"CladTemp", "Peak cladding temperature in the small-break LOCA test [degC]", "UNI", 812.0L,
     true, 0.1L},
    {"OperatorErr", "Probability of operator error in the manual reactor trip drill [-]", "LOG",
     0.021L, true, 0.9L},
    {"CableIgnition", "Time to cable tray ignition in the 2023 fire test [min]", "UNI", 14.5L, true,
     0.3L},
    {"SitePGA", "Peak ground acceleration recorded at the site in the 2019 earthquake [g]", "LOG",
     0.12L, true, 0.6L},
    {"PipeThinning", "Wall thinning rate of the service water piping [mm/year]", "LOG", 0.065L,
     true, 0.7L},
    {"CoreDamage", "Core damage frequency from internal events [per reactor-year]", "LOG", 2.0e-5L,
     false, 1.1L},
    {"LargeRelease", "Large early release frequency [per reactor-year]", "LOG", 1.5e-6L, false,
     1.2L},
    {"ContFailPress", "Containment failure pressure under severe accident loads [bar]", "UNI", 9.2L,
     false, 0.15L},
    {"PowerRecovery", "Time to recover off-site power after a grid loss [h]", "LOG", 2.5L, false,
     0.8L},
};
inline constexpr int kItemCount = sizeof kItems / sizeof kItems[0];

struct ExpertSpec {
  const char* id;
  const char* fullName;
  long double bias;   // median offset, in spreads
  long double width;  // 90% interval width relative to a calibrated one
};

inline constexpr ExpertSpec kExperts[] = {
    {"AHansen", "Dr. Anna Hansen, probabilistic safety analyst", 0.0L, 1.0L},  // well calibrated
    {"BOkafor", "Ben Okafor, plant operations engineer", 0.0L, 0.25L},         // overconfident
    {"CMoreau", "Dr. Claire Moreau, structural integrity", 1.6L, 0.9L},        // biased high
    {"DTanaka", "Daisuke Tanaka, maintenance planning", 0.3L, 0.7L},
    {"EVargas", "Elena Vargas, regulatory inspector", -0.4L, 1.4L},
    {"FBrandt", "Felix Brandt, fire and seismic hazards", 0.5L, 0.5L},
};
inline constexpr int kExpertCount = sizeof kExperts / sizeof kExperts[0];

// Fixed standard normal deviates, one per expert and item: how far each
// expert's median lies from the truth, before the expert's bias.
inline constexpr long double kNoise[kExpertCount][kItemCount] = {
    {-0.59, -1.03, 1.47, 0.68, 0.40, 0.30, 1.43, -0.24, -1.56, -0.13, -0.78, 1.21, -0.40, -0.02},
    {-2.29, 0.11, 0.81, -0.93, -0.61, -0.68, 1.45, 0.73, -0.02, 1.05, 1.20, -0.11, 1.18, 0.82},
    {0.28, -0.29, -0.25, 0.05, 1.29, -0.24, -1.09, -1.42, -0.01, -0.77, -0.02, -0.21, -1.37, -0.89},
    {1.04, 0.64, -2.16, -1.07, -1.19, -0.95, -1.42, 1.08, 0.16, 1.72, -0.67, 0.46, -0.87, -0.74},
    {0.54, 0.91, -0.14, -0.05, -0.03, 2.00, 0.55, 0.19, 0.24, 0.10, -1.05, -0.51, 0.75, -0.08},
    {-1.55, -0.10, 0.57, -0.68, 1.21, 0.05, 2.19, -0.85, 0.20, 0.31, -0.59, 0.00, 1.54, -1.17},
};

// The 95% point of the standard normal distribution.
inline constexpr long double kZ95 = 1.6448536269514722L;

// Experts state round numbers: three significant digits.
inline float ThreeDigits(long double x) {
  if (x == 0) return 0.0f;
  const long double unit = std::pow(10.0L, std::floor(std::log10(std::fabs(x))) - 2);
  return static_cast<float>(std::round(x / unit) * unit);
}

inline void SetQuantiles(TAssessRec& a, const ItemSpec& item, const ExpertSpec& expert,
                         long double noise) {
  const bool log = IsLogScale(item.scale);
  const long double centre = log ? std::log(item.value) : item.value;
  const long double spread = log ? item.spread : item.spread * item.value;
  const long double median = centre + spread * (expert.bias + noise);
  const long double half = kZ95 * spread * expert.width;
  const long double working[3] = {median - half, median, median + half};
  for (int k = 0; k < 3; ++k)
    a.Values[k + 1] = ThreeDigits(log ? std::exp(working[k]) : working[k]);
}

// Fills an empty case with the example.
inline void BuildReactorCase(TCase& c) {
  ParseHeaderLine(c, "* TALEM ASCII OUTPUT FILE. NQ=   3   QU=   5  50  95");
  for (int i = 0; i < kItemCount; ++i) {
    const ItemSpec& spec = kItems[i];
    TItemRec* item = NewItemAt(c, spec.id, spec.fullName, i + 1);
    item->Scale = spec.scale;
    if (spec.seed) {
      item->Realization = ThreeDigits(spec.value);
      item->HasRealization = true;
    }
  }
  for (int e = 0; e < kExpertCount; ++e) {
    TExpertRec* expert = NewExpertAt(c, kExperts[e].id, kExperts[e].fullName, e + 1);
    for (int i = 0; i < kItemCount; ++i) {
      TAssessRec* a = NewAssessmentAt(*expert, i + 1);
      a->Item = c.Items[i + 1].get();
      SetQuantiles(*a, kItems[i], kExperts[e], kNoise[e][i]);
    }
  }
}

}  // namespace orvane::example
