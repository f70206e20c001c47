// The special functions: log-gamma (Cody's rational approximations), the
// regularized lower incomplete gamma function and the chi-square distribution
// function, whose upper tail is the calibration score; the distribution
// families use them too. All in 80-bit precision and without state.
#pragma once

namespace orvane {

// ln Gamma(x); 0 for x < 0.
long double LogGamma(long double x);

// P(a, x) = gamma(a, x) / Gamma(a) for a > 0; 0 for x <= 0.
long double IncompleteGammaP(long double a, long double x);

// P(df/2, x/2), with df/2 taken as a real.
long double ChiSquareCdf(int df, long double x);

}  // namespace orvane
