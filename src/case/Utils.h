// Operations on the case: small operations on ids, scale words, missing
// values and the run state, and the tolerant comparisons of reals, here; the
// records in their slots (Store.h), filtering (Filtering.h), the value
// snapshot (Snapshot.h) and the assessment check (Checks.h) each have a
// header of their own, and this one brings them all in.
#pragma once

#include <cmath>
#include <string>
#include <string_view>

#include "case/Checks.h"
#include "case/Filtering.h"
#include "case/Globals.h"
#include "case/Snapshot.h"
#include "case/Store.h"

namespace orvane {

bool SameId(std::string_view a, std::string_view b);
// The text without the blanks (spaces) around it, as ids and names are read.
std::string_view TrimSpaces(std::string_view text);
bool IsLogScale(std::string_view word);
std::string NormaliseScale(std::string_view word);
inline bool IsPresent(float value) { return value > MissingThreshold; }  // value > -999.5
// |value + 999.5| > 0.1
inline bool IsNotMarker(float value) {
  return std::fabs(static_cast<long double>(value) - MissingThreshold) > MissingTolerance;
}
inline bool IsSeedItem(const TItemRec& item) {
  return item.HasRealization && IsPresent(item.Realization);
}
void UpdateMasses(TQuantileSet& q);
void SetAllScales(TCase& c, int index);
void ClearUserWeights(TCase& c);
void ResetRunState(TCase& c);

// Tolerant comparisons of reals (relative tolerance 1e-9 of x, absolute value
// or signed, 1e-16 at zero, rounded to single).
inline float ToleranceOf(long double x, bool absolute) {
  if (x == 0) return 1e-16f;
  return static_cast<float>(1e-9L * (absolute ? std::fabs(x) : x));
}
inline bool IsNearlyEqual(long double x, long double y) {
  return std::fabs(x - y) < static_cast<long double>(ToleranceOf(x, true));
}
inline bool IsClearlyGreater(long double x, long double y) {
  return x > y + static_cast<long double>(ToleranceOf(x, false));
}

}  // namespace orvane
