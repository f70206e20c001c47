// The parametric distribution families that can generate an assessment's
// quantiles: their parameters, defaults, validity rules and quantile functions,
// the fit from quantiles, and the numeric routines behind them (normal,
// chi-square and beta quantiles). Everything is stateless and runs in 80 bits.
#pragma once

#include <array>
#include <string_view>

#include "case/Globals.h"

namespace orvane {

// Family codes of TDistribution::Kind; NoDistribution (11) is none.
inline constexpr int DistConstant = 0;
inline constexpr int DistUniform = 1;
inline constexpr int DistLogUniform = 2;
inline constexpr int DistNormal = 3;
inline constexpr int DistLogNormal = 4;
inline constexpr int DistExponential = 5;
inline constexpr int DistGamma = 6;
inline constexpr int DistWeibull = 7;
inline constexpr int DistBeta = 8;
inline constexpr int DistTriangular = 9;
inline constexpr int DistFamilyCount = 10;
inline constexpr int MaxDistParams = 4;

// A list of 80-bit reals, 1-based ([0] unused): quantile values at positions
// 1..NQ, or parameters in dialog order at positions 1..ParamCount.
using TRealList = std::array<long double, MaxQuantiles + 1>;

// --- The families --------------------------------------------------------------
bool IsFamily(int kind);  // 0..9
// Number of parameters the dialog shows; 0 for a kind outside 0..9.
int ParamCount(int kind);
// The family name as the dialog shows it ("Log Normal"); empty outside 0..9.
std::string_view FamilyName(int kind);
// Label of the parameter at dialog position 1..4; empty when there is none.
std::string_view ParamLabel(int kind, int position);
// Slot of TDistribution::Param holding dialog position 1..4; 0 when none.
int ParamSlot(int kind, int position);
// The family's message for invalid parameters, blanks included; empty outside 0..9.
std::string_view ParamMessage(int kind);
// The family whose dialog name or decimal code is `text` (names without regard
// to letter case); -1 when none.
int FamilyFromText(std::string_view text);

// --- Parameters ----------------------------------------------------------------
// Writes the family's default slots, then the kind; other slots keep their values.
void SetDefaultParameters(int kind, TDistribution& d);
// The parameters in dialog order. For kind 0 positions 1..nq all get slot 1.
TRealList ParamsToList(const TDistribution& d, int nq);
// Stores list positions 1..ParamCount into their slots.
void ListToParams(const TRealList& w, TDistribution& d);
// 0 when the parameters (dialog order, positions 1..4) are valid, otherwise
// the position at fault.
int CheckParameters(int kind, const TRealList& w);

// Sets the parameters of kinds 0 to 4 from quantile values x[1..NQ] at the
// levels of q. Returns false, leaving d as it was, when the fit is undefined:
// a logarithm of a value <= 0, a zero divisor (equal first and last levels),
// or a result that is not finite. Kinds 5 to 9 are left alone (true).
bool FitFromQuantiles(TDistribution& d, const TRealList& x, const TQuantileSet& q);

// --- Quantiles -----------------------------------------------------------------
// The p-quantile of the described distribution; 0 for a kind outside 0..9.
long double DistQuantile(const TDistribution& d, long double p);
// DistQuantile at Levels[1..Count] into positions 1..Count.
TRealList DistQuantiles(const TDistribution& d, const TQuantileSet& q);

// --- Numeric routines ----------------------------------------------------------
// AS 70 (Odeh and Evans): absolute error below 1e-7 for 1e-12 <= p <= 1 - 1e-12;
// exactly 0 at 0.5. p <= 0 gives -infinity and p >= 1 +infinity.
long double NormalQuantile(long double p);
// AS 91 (Best and Roberts) for v degrees of freedom: relative error below 5e-6.
// 0 when v <= 0, p <= 2e-6 or p >= 0.999998. Above a million degrees of
// freedom its start value is returned unrefined (already within 2e-9).
long double ChiSquareQuantile(long double p, long double v);
// Quantile of the standard beta distribution by Newton's method: relative
// error below 1e-7 for shapes 0.5 to 50. p <= 0 gives 0, p >= 1 gives 1.
long double BetaQuantile(long double p, long double alpha, long double beta);
// Abramowitz and Stegun 26.5.22, the start of BetaQuantile for shapes above 1.
long double BetaStart(long double p, long double alpha, long double beta);
// The regularized incomplete beta function I_x(alpha, beta), 0 <= x <= 1.
long double IncompleteBeta(long double x, long double alpha, long double beta);
// The density of the standard beta distribution at 0 < x < 1.
long double BetaDensity(long double x, long double alpha, long double beta);
// base^e, with a negative base allowed for (nearly) whole exponents.
long double Power(long double base, long double e);

}  // namespace orvane
