// Discrepancies: the relative information of each expert's distribution of
// an item to the decision maker's, and its means over all items and over the
// seed items.
#pragma once

#include <span>

#include "case/Globals.h"

namespace orvane {

// Relative information of the distribution with quantiles a[1..n] to the one
// with quantiles b[1..n], both with masses mass[1..n+1] on [lower, upper];
// LOG items are compared on the logarithmic scale.
float RelInfoBetween(int n, std::span<const float> mass, std::span<const float> a, bool isLog,
                     float upper, float lower, std::span<const float> b);
void ClearDiscrepancies(TCase& c);
TRunCode Discrepancies(TCase& c);
void MeanDiscrepancies(TCase& c);

}  // namespace orvane
