/*
 * Computes the chi-square distribution function in long double. ChiSquareCdf rewrites it as a
 * regularised lower incomplete gamma function, IncompleteGammaP evaluates that by a series or a
 * continued fraction depending on the arguments, and LogGamma supplies the normalising factor. The
 * functions share nothing but constants, so calls are independent of each other.
 */
#include "engine/Distr.h"

#include <cmath>

namespace orvane {

namespace {

// Each coefficient table is stored with the highest power first, the order in which Rational
// consumes it.
constexpr long double kD1 = -5.772156649015328605195174E-1L;
constexpr long double kP1[8] = {4.945235359296727046734888E0L, 2.018112620856775083915565E2L,
                                2.290838373831346393026739E3L, 1.131967205903380828685045E4L,
                                2.855724635671635335736389E4L, 3.848496228443793359990269E4L,
                                2.637748787624195437963534E4L, 7.225813979700288197698961E3L};
constexpr long double kQ1[8] = {6.748212550303777196073036E1L, 1.113332393857199323513008E3L,
                                7.738757056935398733233834E3L, 2.763987074403340708898585E4L,
                                5.499310206226157329794414E4L, 6.161122180066002127833352E4L,
                                3.635127591501940507276287E4L, 8.785536302431013170870835E3L};

constexpr long double kD2 = 4.227843350984671393993777E-1L;
constexpr long double kP2[8] = {4.974607845568932035012064E0L, 5.424138599891070494101986E2L,
                                1.550693864978364947665077E4L, 1.847932904445632425417223E5L,
                                1.088204769468828767498470E6L, 3.338152967987029735917223E6L,
                                5.106661678927352456275255E6L, 3.074109054850539556250927E6L};
constexpr long double kQ2[8] = {1.830328399370592604055942E2L, 7.765049321445005871323047E3L,
                                1.331903827966074194402448E5L, 1.136705821321969608938755E6L,
                                5.267964117437946917577538E6L, 1.346701454311101692290052E7L,
                                1.782736530353274213975932E7L, 9.533095591844353613395747E6L};

constexpr long double kD4 = 1.791759469228055000094023E0L;  // ln 6
constexpr long double kP4[8] = {1.474502166059939948905062E4L,  2.426813369486704502836312E6L,
                                1.214755574045093227939592E8L,  2.663432449630976949898078E9L,
                                2.940378956634553899906876E10L, 1.702665737765398868392998E11L,
                                4.926125793377430887588120E11L, 5.606251856223951465078242E11L};
constexpr long double kQ4[8] = {2.690530175870899333379843E3L,  6.393885654300092398984238E5L,
                                4.135599930241388052042842E7L,  1.120872109616147941376570E9L,
                                1.488613728678813811542398E10L, 1.016803586272438228077304E11L,
                                3.417476345507377132798597E11L, 4.463158187419713286462081E11L};

// The correction series for large arguments: LogGamma starts from the last entry and then takes
// the first six in order, so the order matters.
constexpr long double kC[7] = {
    -1.910444077728E-03L,     8.4171387781295E-04L,          -5.952379913043012E-04L,
    7.93650793500350248E-04L, -2.777777777777681622553E-03L, 8.333333333333333331554247E-02L,
    5.7083835261E-03L};
constexpr long double kLnSqrtTwoPi = 0.9189385332046727417803297L;

constexpr long double kTinyArg = 2.2204e-16L;
constexpr long double kGammaTolerance = 2.2204e-15L;

// num/den of one of Cody's rational approximations at y.
long double Rational(const long double (&p)[8], const long double (&q)[8], long double y,
                     long double den) {
  // Horner's scheme for both polynomials. The den passed in is the leading coefficient of the
  // denominator, 1 or -1, which the table leaves out.
  long double num = 0;
  for (int i = 0; i < 8; ++i) {
    num = num * y + p[i];
    den = den * y + q[i];
  }
  return num / den;
}

}  // namespace

long double LogGamma(long double x) {
  if (x < 0) return 0;
  if (x <= kTinyArg) return -std::log(x);
  // Uses ln Gamma(x) = ln Gamma(1 + x) - ln x, so the approximation around 1 applies with x itself
  // as the offset.
  if (x <= 0.5L) return -std::log(x) + x * (kD1 + x * Rational(kP1, kQ1, x, 1));
  if (x <= 0.6796875L) {
    // The same shift by one, but 1 + x is now closer to 2: its offset from 2 is x - 1, which is
    // -0.4 for x = 0.6.
    const long double y = (x - 0.5L) - 0.5L;
    return -std::log(x) + y * (kD2 + y * Rational(kP2, kQ2, y, 1));
  }
  if (x <= 1.5L) {
    // With y as a factor the result is exactly 0 at x = 1, and likewise at x = 2 in the next
    // branch.
    const long double y = (x - 0.5L) - 0.5L;
    return y * (kD1 + y * Rational(kP1, kQ1, y, 1));
  }
  if (x <= 4) {
    const long double y = x - 2;
    return y * (kD2 + y * Rational(kP2, kQ2, y, 1));
  }
  if (x <= 12) {
    const long double y = x - 4;
    return kD4 + y * Rational(kP4, kQ4, y, -1);
  }
  long double r = kC[6];
  for (int i = 0; i < 6; ++i) r = r / (x * x) + kC[i];
  r = r / x;
  const long double lnx = std::log(x);
  return r + kLnSqrtTwoPi - 0.5L * lnx + x * (lnx - 1);
}

long double IncompleteGammaP(long double a, long double x) {
  // A negative argument can only come from rounding of a zero statistic;
  // treating it as 0 keeps the tail probability at 1.
  if (x <= 0) return 0;
  const long double g = LogGamma(a);
  // Combined as logarithms first, since x^a and Gamma(a) could each overflow although their
  // quotient is moderate.
  const long double front = std::exp(a * std::log(x) - x - g);
  // Below a + 1 every series term is smaller than the one before. For a = 1 and x = 1 the terms 1,
  // 1/2, 1/6 and so on approach e - 1, and the factor 1/e makes the result 1 - 1/e, about 0.632.
  if (x < a + 1) {
    long double term = 1 / a;
    long double sum = term;
    long double ap = a;
    while (std::fabs(term) >= std::fabs(sum) * kGammaTolerance) {
      ap += 1;
      term = term * x / ap;
      sum += term;
    }
    return front * sum;
  }
  // Here the upper tail is found as a continued fraction from successive numerators and
  // denominators. For a = 1 and x = 3, G is 4/12 and then 1/3 again, so the loop stops; front is
  // 3e^-3 and the result 1 - e^-3, about 0.950.
  long double a0 = 1, a1 = x, b0 = 0, b1 = 1, fac = 1, n = 1, G = 1, gOld = 0;
  do {
    gOld = G;
    const long double t = n - a;
    a0 = (a1 + a0 * t) * fac;
    b0 = (b1 + b0 * t) * fac;
    const long double anf = n * fac;
    a1 = x * a0 + anf * a1;
    b1 = x * b0 + anf * b1;
    // Rescales the next round by the latest denominator, so that the recurrences do not grow out
    // of range.
    fac = 1 / a1;
    G = b1 * fac;
    n += 1;
  } while (std::fabs(G - gOld) >= std::fabs(G) * kGammaTolerance);
  return 1 - front * G;
}

long double ChiSquareCdf(int df, long double x) {
  // For df = 2 and x = 2 this is IncompleteGammaP(1, 1), about 0.632.
  return IncompleteGammaP(static_cast<long double>(df) / 2, x / 2);
}

}  // namespace orvane
