/*
 * Describes the ten distribution families and computes their quantiles. A table gives each
 * family's labels and maps the position of a parameter on screen to its storage slot; lists are
 * ordered by position, distributions by slot, and ParamsToList and ListToParams convert between
 * them. CheckParameters works on the list, FitFromQuantiles and DistQuantile on the slots. Gamma
 * and Beta quantiles come from iterations that start from an approximation and refine it with the
 * incomplete gamma or beta function. The functions keep no state between calls.
 */
#include "distributions/ExcDistr.h"

#include <cmath>
#include <limits>

#include "engine/Distr.h"

namespace orvane {

namespace {

// Index 0 of labels and slots is a filler, so that positions count from 1 as in the parameter
// lists.
struct FamilyInfo {
  std::string_view name;
  int count;
  std::array<std::string_view, MaxDistParams + 1> labels;  // [1..count]
  // Position and slot can differ: Weibull shows its shape first but stores it in slot 2, and a
  // location is stored in slot 4 whether it is shown second or third.
  std::array<int, MaxDistParams + 1> slots;                // [1..count]
  std::string_view message;
};

// The row index is the stored kind number, so rows cannot be reordered or inserted without
// changing the meaning of existing assessments.
const FamilyInfo kFamilies[DistFamilyCount] = {
    {"Constant", 1, {"", "Constant"}, {0, 1}, "             Constant > 0 "},
    {"Uniform",
     2,
     {"", "Lower Bound", "Upper Bound"},
     {0, 1, 2},
     "    Upper Bound > Lower Bound > 0 "},
    {"Log Uniform",
     2,
     {"", "Log Lower Bound", "Log Upper Bound"},
     {0, 1, 2},
     " Log Upper Bound > Log Lower Bound > 0 "},
    {"Normal", 2, {"", "Mean", "Deviation"}, {0, 1, 2}, "             Deviation > 0"},
    {"Log Normal",
     2,
     {"", "Median", "Error Factor"},
     {0, 1, 2},
     "     MEDIAN > 0, ERRORFACTOR > 1"},
    {"Exponential",
     2,
     {"", "Failure Rate", "Location"},
     {0, 1, 4},
     "    Failure Rate > 0, Location >= 0"},
    {"Gamma",
     3,
     {"", "Shape", "Scale", "Location"},
     {0, 1, 2, 4},
     "  Shape > 0, Scale > 0, Location >= 0"},
    {"Weibull",
     3,
     {"", "Shape", "Scale", "Location"},
     {0, 2, 3, 4},
     "  Shape > 0, Scale > 0, Location >= 0"},
    {"Beta",
     4,
     {"", "alpha", "beta", "Lower Bound", "Upper Bound"},
     {0, 1, 2, 3, 4},
     "  alpha > 0, beta > 0, Upper Bound > a"},
    {"Triangular", 3, {"", "a", "m", "b"}, {0, 3, 2, 4}, "        a <= m < b or a < m <= b "},
};

// The stored form of a parameter: slots hold doubles, so a value is rounded
// to double when it is stored and widened when it is read.
void Store(TDistribution& d, int slot, long double value) {
  d.Param[slot] = static_cast<double>(value);
}
long double Slot(const TDistribution& d, int slot) { return d.Param[slot]; }

constexpr long double kLn2 = 0.6931471805L;  // the rounded constant of AS 91
constexpr long double kChiTolerance = 5E-6L;
constexpr long double kMachineEps = 2.2204E-16L;

// Beyond this many degrees of freedom the start value of AS 91 is already far
// inside its tolerance (the refinement changes it by less than 2e-9
// relatively), while the incomplete gamma function that a refinement step
// needs runs ever longer and never ends beyond about 2^64. Such a start is
// returned as it is.
constexpr long double kDirectStartDf = 1E6L;

// The continued fraction needs about 600 steps at shapes of 1e6 and grows
// with the square root of the shapes; for absurd shapes (1e20) it would not
// end, so it stops after this many steps with the value it has reached.
constexpr int kMaxFractionSteps = 100000;

// AS 70 coefficients.
constexpr long double kNp[5] = {-0.322232431088L, -1.0L, -0.342242088547L, -0.0204231210245L,
                                -0.453642210148E-4L};
// The denominator of the normal quantile's fraction. Both tables start with the constant term, the
// order Quartic expects.
constexpr long double kNq[5] = {0.0993484626060L, 0.588581570495L, 0.531103462366L, 0.103537752850L,
                                0.38560700634E-2L};

long double Quartic(const long double (&c)[5], long double y) {
  return (((c[4] * y + c[3]) * y + c[2]) * y + c[1]) * y + c[0];
}

// The 95% normal quantile, the Log Normal families' reference point.
long double Z95() { return NormalQuantile(0.95L); }

bool Finite(long double x) { return std::isfinite(x); }

// Starting value of AS 91 for small degrees of freedom near the upper tail:
// the iteration of its step for v <= 0.32.
long double SmallDfStart(long double p, long double c, long double g) {
  long double ch = 0.4L;
  const long double a = std::log(1 - p);
  long double q = 0;
  // Newton steps until the value changes by no more than 1%; that is close enough because the
  // refinement follows.
  do {
    q = ch;
    const long double p1 = 1 + ch * (4.67L + ch);
    const long double p2 = ch * (6.73L + ch * (6.66L + ch));
    const long double t = -0.5L + (4.67L + 2 * ch) / p1 - (6.73L + ch * (13.32L + 3 * ch)) / p2;
    ch = ch - (1 - std::exp(a + g + 0.5L * ch + c * kLn2) * p2 / p1) / t;
  } while (std::fabs(q / ch - 1) > 0.01L);
  return ch;
}

// One step of the AS 91 refinement (a seventh-order Taylor series of the
// inverse of the incomplete gamma function).
long double ChiSquareStep(long double ch, long double p, long double xx, long double c,
                          long double g) {
  const long double p1 = 0.5L * ch;
  // The probability still missing at the present value; its sign gives the direction of the step.
  const long double p2 = p - IncompleteGammaP(xx, p1);
  // The missing probability divided by the chi-square density at ch, which is the plain Newton
  // step. The sums s1 to s6 below add the higher orders.
  const long double t = p2 * std::exp(xx * kLn2 + g + p1 - c * std::log(ch));
  const long double b = t / ch;
  const long double a = 0.5L * t - b * c;
  const long double s1 = (210 + a * (140 + a * (105 + a * (84 + a * (70 + 60 * a))))) / 420;
  const long double s2 = (420 + a * (735 + a * (966 + a * (1141 + 1278 * a)))) / 2520;
  const long double s3 = (210 + a * (462 + a * (707 + 932 * a))) / 2520;
  const long double s4 = (252 + a * (672 + 1182 * a) + c * (294 + a * (889 + 1740 * a))) / 5040;
  const long double s5 = (84 + 264 * a + c * (175 + 606 * a)) / 2520;
  const long double s6 = (120 + c * (346 + 127 * c)) / 5040;
  return ch + t * (1 + 0.5L * t * s1 -
                   b * c * (s1 - b * (s2 - b * (s3 - b * (s4 - b * (s5 - b * s6))))));
}

// The continued fraction of the incomplete beta function, with even and odd
// steps and renormalisation.
long double BetaFraction(long double a, long double b, long double x) {
  long double am = 1, bm = 1, az = 1;
  const long double qab = a + b, qap = a + 1, qam = a - 1;
  long double bz = 1 - qab * x / qap;
  long double aold = 0;
  for (int step = 1; step <= kMaxFractionSteps; ++step) {
    const long double m = step;
    const long double tem = m + m;
    long double d = m * (b - m) * x / ((qam + tem) * (a + tem));
    const long double ap = az + d * am;
    const long double bp = bz + d * bm;
    d = -(a + m) * (qab + m) * x / ((a + tem) * (qap + tem));
    const long double app = ap + d * az;
    const long double bpp = bp + d * bz;
    aold = az;
    // Dividing by the newest denominator keeps the terms from growing out of range over many
    // steps; it also makes bz exactly 1.
    am = ap / bpp;
    bm = bp / bpp;
    az = app / bpp;
    bz = 1;
    // Written so that a value that is not a number ends the loop too.
    if (!(std::fabs(az - aold) > 8.8816E-16L * std::fabs(az))) break;
  }
  return az;
}

// e * ln(x), taken as 0 for e = 0 so that a shape of 1 has a finite density
// at the ends of [0, 1] (0 * ln 0 would not be a number).
long double PowerTerm(long double e, long double x) { return e == 0 ? 0 : e * std::log(x); }

long double TriangularQuantile(long double a, long double m, long double b, long double p) {
  // Equal bounds leave a single point and would divide by zero below.
  if (b == a) return a;
  if (p >= 0 && p <= (m - a) / (b - a)) return a + std::sqrt((b - a) * (m - a) * p);
  return b - std::sqrt((b - a) * (b - m) * (1 - p));
}

}  // namespace

// --- The families --------------------------------------------------------------

bool IsFamily(int kind) { return kind >= 0 && kind < DistFamilyCount; }

// A kind outside the table has no parameters, so loops up to this count do nothing for an
// assessment without a distribution.
int ParamCount(int kind) { return IsFamily(kind) ? kFamilies[kind].count : 0; }

std::string_view FamilyName(int kind) { return IsFamily(kind) ? kFamilies[kind].name : ""; }

std::string_view ParamLabel(int kind, int position) {
  if (position < 1 || position > ParamCount(kind)) return "";
  return kFamilies[kind].labels[position];
}

int ParamSlot(int kind, int position) {
  if (position < 1 || position > ParamCount(kind)) return 0;
  return kFamilies[kind].slots[position];
}

std::string_view ParamMessage(int kind) { return IsFamily(kind) ? kFamilies[kind].message : ""; }

int FamilyFromText(std::string_view text) {
  // Folds ASCII letters only, which keeps the match independent of the user's locale.
  auto upper = [](char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 32) : ch; };
  for (int kind = 0; kind < DistFamilyCount; ++kind) {
    const std::string_view name = kFamilies[kind].name;
    if (name.size() != text.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i) same = upper(name[i]) == upper(text[i]);
    if (same) return kind;
  }
  // A single digit is taken as the kind number, so "7" means Weibull. Names must match with their
  // blanks: "log normal" is found, "lognormal" is not.
  if (text.size() == 1 && text[0] >= '0' && text[0] <= '9') return text[0] - '0';
  return -1;
}

// --- Parameters ----------------------------------------------------------------

void SetDefaultParameters(int kind, TDistribution& d) {
  // Writes slots, not positions, so the numbers have to agree with the table above. Slots the
  // family does not use keep their old contents.
  switch (kind) {
    case DistConstant:
      Store(d, 1, 1);
      break;
    case DistUniform:
      Store(d, 1, 0);
      Store(d, 2, 1);
      break;
    case DistLogUniform:
      // The lower bound cannot be 0 here, because its logarithm is taken.
      Store(d, 1, 0.0001L);
      Store(d, 2, 1);
      break;
    case DistNormal:
      Store(d, 1, 0);
      Store(d, 2, 1);
      break;
    case DistLogNormal:
      Store(d, 1, 1);
      Store(d, 2, 2);
      break;
    case DistExponential:
      Store(d, 1, 100);
      Store(d, 4, 0);
      break;
    case DistGamma:
      Store(d, 1, 10);
      Store(d, 2, 0.001L);
      Store(d, 4, 0);
      break;
    case DistWeibull:
      Store(d, 2, 1);
      Store(d, 3, 1);
      Store(d, 4, 0);
      break;
    case DistBeta:
      Store(d, 1, 2);
      Store(d, 2, 2);
      Store(d, 3, 0);
      Store(d, 4, 1);
      break;
    case DistTriangular:
      Store(d, 2, 0.5L);
      Store(d, 3, 0);
      Store(d, 4, 1);
      break;
    default:
      break;
  }
  d.Kind = static_cast<std::uint8_t>(kind);
}

TRealList ParamsToList(const TDistribution& d, int nq) {
  TRealList w{};
  if (d.Kind == DistConstant) {
    // Each quantile of a constant is the constant itself, so the value fills all nq places;
    // ListToParams reads back just the first.
    for (int k = 1; k <= nq && k <= MaxQuantiles; ++k) w[k] = Slot(d, 1);
    return w;
  }
  for (int k = 1; k <= ParamCount(d.Kind); ++k) w[k] = Slot(d, ParamSlot(d.Kind, k));
  return w;
}

void ListToParams(const TRealList& w, TDistribution& d) {
  for (int k = 1; k <= ParamCount(d.Kind); ++k) Store(d, ParamSlot(d.Kind, k), w[k]);
}

// Returns the position of the parameter at fault, or 0 when the set is consistent. The tests are
// written so that a value that is not a number fails them.
int CheckParameters(int kind, const TRealList& w) {
  switch (kind) {
    case DistUniform:
      return w[1] < w[2] ? 0 : 2;
    case DistLogUniform:
      if (!(w[1] > 0)) return 1;
      return w[1] < w[2] ? 0 : 2;
    case DistNormal:
      return w[2] > 0 ? 0 : 2;
    case DistLogNormal:
      if (!(w[1] > 0)) return 1;
      return w[2] > 1 ? 0 : 2;
    case DistExponential:
      if (!(w[1] > 0)) return 1;
      return w[2] >= 0 ? 0 : 2;
    case DistGamma:
    case DistWeibull:
      if (!(w[1] > 0)) return 1;
      if (!(w[2] > 0)) return 2;
      return w[3] >= 0 ? 0 : 3;
    case DistBeta:
      if (!(w[1] > 0)) return 1;
      if (!(w[2] > 0)) return 2;
      return w[3] < w[4] ? 0 : 4;
    case DistTriangular:
      // The list holds a, m, b in this order. The mode may coincide with one bound but not with
      // both: 0, 0, 1 passes and 1, 1, 1 is refused at position 2.
      return ((w[1] <= w[2] && w[2] < w[3]) || (w[1] < w[2] && w[2] <= w[3])) ? 0 : 2;
    default:
      return 0;  // Constant and kinds outside the families
  }
}

bool FitFromQuantiles(TDistribution& d, const TRealList& x, const TQuantileSet& q) {
  const int n = q.Count;
  if (n < 1 || n > MaxQuantiles) return false;
  const long double x1 = x[1], xn = x[n];
  const long double q1 = q.Levels[1], qn = q.Levels[n];
  // The fit is built on a copy, so a refusal at any later point leaves the caller's distribution
  // as it was.
  TDistribution fitted = d;
  switch (d.Kind) {
    case DistConstant:
      Store(fitted, 1, x1);
      break;
    case DistUniform: {
      // Solves x1 = qn * L + q1 * U and xn = q1 * L + qn * U, which holds for levels that add up
      // to 1. For 1.5 at 5% and 10.5 at 95%, U = 9.9 / 0.9 = 11 and L = (1.5 - 0.55) / 0.95 = 1. A
      // single quantile or equal levels make the divisor 0.
      const long double den = qn * qn - q1 * q1;
      if (den == 0 || qn == 0) return false;
      Store(fitted, 2, (xn * qn - x1 * q1) / den);
      Store(fitted, 1, (x1 - Slot(fitted, 2) * q1) / qn);
      break;
    }
    case DistLogUniform: {
      const long double den = qn * qn - q1 * q1;
      if (den == 0 || qn == 0 || !(x1 > 0) || !(xn > 0)) return false;
      // The same solution as for Uniform, on the logarithms of the values.
      Store(fitted, 2, std::exp((qn * std::log(xn) - q1 * std::log(x1)) / den));
      if (!(Slot(fitted, 2) > 0)) return false;
      Store(fitted, 1, std::exp((std::log(x1) - q1 * std::log(Slot(fitted, 2))) / qn));
      break;
    }
    case DistNormal:
      Store(fitted, 1, (x1 + xn) / 2);
      // The divisor is the 95% normal quantile, so the fit is exact for levels of 5% and 95%:
      // values 2 and 10 give mean 6 and deviation 4 / 1.6449, about 2.43.
      Store(fitted, 2, (xn - Slot(fitted, 1)) / 1.6449L);
      break;
    case DistLogNormal: {
      if (!(x1 > 0) || !(xn > 0)) return false;
      const long double z = Z95();
      // z cancels out in both results, leaving the median sqrt(x1 * xn) and the error factor
      // sqrt(xn / x1): values 1 and 100 give 10 and 10.
      const long double s = std::log(xn / x1) / (2 * z);
      Store(fitted, 1, x1 * std::exp(z * s));
      Store(fitted, 2, std::exp(z * s));
      break;
    }
    default:
      return true;  // the other families keep their stored parameters
  }
  for (int k = 1; k <= ParamCount(d.Kind); ++k) {
    // An overflow or a value that is not a number must not reach the assessment, so the whole fit
    // is refused.
    if (!Finite(Slot(fitted, ParamSlot(d.Kind, k)))) return false;
  }
  d = fitted;
  return true;
}

// --- Quantiles -----------------------------------------------------------------

long double DistQuantile(const TDistribution& d, long double p) {
  const long double p1 = Slot(d, 1), p2 = Slot(d, 2), p3 = Slot(d, 3), p4 = Slot(d, 4);
  switch (d.Kind) {
    case DistConstant:
      return p1;
    case DistUniform:
      return p1 + p * (p2 - p1);
    case DistLogUniform: {
      const long double lnL = std::log(p1);
      return std::exp(lnL + p * (std::log(p2) - lnL));
    }
    case DistNormal:
      return p1 + p2 * NormalQuantile(p);
    case DistLogNormal:
      // The error factor is the ratio of the 95% quantile to the median: median 2 and factor 3
      // give 6 at 95% and 2/3 at 5%.
      return p1 * std::exp(NormalQuantile(p) * std::log(p2) / Z95());
    case DistExponential:
      return p4 - std::log(1 - p) / p1;
    case DistGamma:
      // A gamma quantile is a chi-square quantile with twice the shape as degrees of freedom. The
      // second parameter divides, so the defaults 10 and 0.001 have their mean at 10000.
      return p4 + ChiSquareQuantile(p, 2 * p1) / (2 * p2);
    case DistWeibull: {
      const long double shape = (p2 == 0) ? 1 : p2;
      return p4 + p3 * Power(-std::log(1 - p), 1 / shape);
    }
    case DistBeta:
      return p3 + (p4 - p3) * BetaQuantile(p, p1, p2);
    case DistTriangular:
      // The slots are passed out of order, because the mode is stored in slot 2 and the bounds in
      // 3 and 4.
      return TriangularQuantile(p3, p2, p4, p);
    default:
      return 0;
  }
}

TRealList DistQuantiles(const TDistribution& d, const TQuantileSet& q) {
  TRealList w{};
  for (int k = 1; k <= q.Count && k <= MaxQuantiles; ++k) {
    w[k] = DistQuantile(d, static_cast<long double>(q.Levels[k]));
  }
  return w;
}

// --- Numeric routines ----------------------------------------------------------

long double NormalQuantile(long double p) {
  if (p == 0.5L) return 0;
  if (p <= 0) return -std::numeric_limits<long double>::infinity();
  if (p >= 1) return std::numeric_limits<long double>::infinity();
  // The fraction is fitted to the lower half; an upper level is mirrored and gets its sign back at
  // the end. For p = 0.95, r is 0.05, y about 2.448 and the result about 1.645.
  const long double r = p < 0.5L ? p : 1 - p;
  const long double y = std::sqrt(-std::log(r * r));
  const long double z = y + Quartic(kNp, y) / Quartic(kNq, y);
  return p > 0.5L ? z : -z;
}

long double ChiSquareQuantile(long double p, long double v) {
  if (v <= 0 || p <= 2E-6L || p >= 0.999998L) return 0;
  const long double xx = v / 2;
  const long double c = xx - 1;
  const long double g = LogGamma(xx);
  long double ch = 0;
  // Near zero the distribution function is almost a pure power and can be inverted directly. At p
  // = 0.05 this holds for v below about 3.71; v = 2 starts at 0.05 * 2 = 0.1 and is refined to
  // about 0.1026.
  if (v < -1.24L * std::log(p)) {
    ch = Power(p * xx * std::exp(g + xx * kLn2), 1 / xx);
    if (ch < kChiTolerance) return ch;
  } else if (v <= 0.32L) {
    ch = SmallDfStart(p, c, g);
  } else {
    const long double x = NormalQuantile(p);
    const long double p1 = 0.222222L / v;
    // The Wilson-Hilferty approximation: the cube root of chi-square over v is nearly normal. For
    // v = 10 and p = 0.5 it gives about 9.35, against 9.34 after refinement.
    ch = v * Power(x * std::sqrt(p1) + 1 - p1, 3);
    // Far out in the upper tail the cube is too rough, so the start is taken from the tail's
    // logarithm instead.
    if (ch > 2.2L * v + 6) ch = -2 * (std::log(1 - p) - c * std::log(0.5L * ch) + g);
    if (v > kDirectStartDf) return ch;
  }
  long double q = 0;
  do {
    q = ch;
    ch = ChiSquareStep(ch, p, xx, c, g);
  } while (std::fabs(q / ch - 1) > kChiTolerance);
  return ch;
}

long double BetaQuantile(long double p, long double alpha, long double beta) {
  if (p <= 0) return 0;
  if (p >= 1) return 1;
  const long double eps = std::sqrt(kMachineEps);
  // The approximation in BetaStart divides by 2 * alpha - 1 and 2 * beta - 1, so it is used just
  // for shapes above 1; otherwise the mean serves as the start.
  long double x = (alpha > 1 && beta > 1) ? BetaStart(p, alpha, beta) : alpha / (alpha + beta);
  // The start is moved off the ends of the interval, where the density can be 0 or infinite and a
  // Newton step would fail.
  if (x == 0) x = eps;
  if (x == 1) x = 1 - eps;
  // Newton steps until the step is small against x. A further stop once the
  // step is below eps in absolute terms would end quantiles smaller than about
  // 1e-7 (shapes below 1 at low levels) with a relative error of per cents.
  long double h = 1;
  for (int steps = 0; std::fabs(h) > eps * std::fabs(x) && steps < 100; ++steps) {
    h = (IncompleteBeta(x, alpha, beta) - p) / BetaDensity(x, alpha, beta);
    long double next = x - h;
    // A step that leaves the interval is replaced by one that covers nine tenths of the way to the
    // end it crossed: 0.02 becomes 0.002, and 0.9 becomes 0.99.
    if (next < 0) next = x / 10;
    if (next > 1) next = 1 - (1 - x) / 10;
    x = next;
  }
  return x;
}

long double BetaStart(long double p, long double alpha, long double beta) {
  if (p <= 1E-10L) return 0;
  if (p >= 0.9999999999L) return 1;
  // The approximation works with the upper tail, hence the minus sign: a low p gives a positive y,
  // a larger w and so a smaller x. With both shapes 2 and p = 0.5, y and w are 0 and the start is
  // 0.5.
  const long double y = -NormalQuantile(p);
  const long double lambda = (y * y - 3) / 6;
  const long double r = 1 / (2 * alpha - 1);
  const long double s = 1 / (2 * beta - 1);
  if (r + s == 0) return 0;
  const long double h = 2 / (r + s);
  if (lambda + h < 0) return 0;
  const long double w =
      y * std::sqrt(lambda + h) / h - (lambda + 0.83333333L - 0.66666666L / h) * (s - r);
  return alpha / (alpha + beta * std::exp(2 * w));
}

long double IncompleteBeta(long double x, long double alpha, long double beta) {
  if (x <= 0) return 0;
  if (x >= 1) return 1;
  const long double bt = std::exp(LogGamma(alpha + beta) + alpha * std::log(x) +
                                  beta * std::log(1 - x) - LogGamma(alpha) - LogGamma(beta));
  // The fraction converges quickly only below this point; above it the mirrored function is
  // computed and taken from 1. For shapes 2 and 2 the switch is at 0.5, so x = 0.8 is worked out
  // from 0.2.
  if (x < (alpha + 1) / (alpha + beta + 2)) return bt * BetaFraction(alpha, beta, x) / alpha;
  return 1 - bt * BetaFraction(beta, alpha, 1 - x) / beta;
}

long double BetaDensity(long double x, long double alpha, long double beta) {
  return std::exp(LogGamma(alpha + beta) + PowerTerm(alpha - 1, x) + PowerTerm(beta - 1, 1 - x) -
                  LogGamma(alpha) - LogGamma(beta));
}

// Works through logarithms, so zero and negative bases need their own cases; a base of 0 gives 0
// for any exponent.
long double Power(long double base, long double e) {
  if (base > 0) return std::exp(e * std::log(base));
  if (base == 0) return 0;
  // A negative base has a real power only for a whole exponent; others give 0.
  if (std::fabs(e - std::trunc(e)) >= 1E-9L) return 0;
  const long double magnitude = std::exp(e * std::log(-base));
  // Rounding removes a tiny remainder before the odd or even test, which decides the sign: -2 to
  // the power 3 gives -8.
  const long double whole = std::nearbyint(e);
  return std::fmod(whole, 2.0L) != 0 ? -magnitude : magnitude;
}

}  // namespace orvane
