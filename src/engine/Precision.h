// The engine's precision rules in one place: stored reals are singles and
// every computation runs in long double, rounded to single where it is
// stored; a value at or below the floor of 1e-13 stands for zero where a
// logarithm or a width is taken, and the LOG scale reads its values through
// the floored logarithm.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "case/Utils.h"

namespace orvane {

// The floor below which a value (a LOG quantile, a bin width) counts as zero.
inline constexpr float kFloor = 1e-13f;

// Extended to single precision, rounded to nearest.
inline float ToFloat(long double x) { return static_cast<float>(x); }

// A single in extended precision, exactly.
inline long double Extended(float x) { return x; }

// sum + v in extended precision, rounded to single: how the engine adds up
// stored values.
inline float Add(float sum, float v) { return ToFloat(Extended(sum) + v); }

// IsClearlyGreater(v, 1e-13), answered without the tolerance where it cannot
// matter.
inline bool AboveFloor(float v) {
  return v > 2e-13f || (v > kFloor && IsClearlyGreater(v, kFloor));
}

// ln(max(1e-13, x)) in extended precision: a LOG value at or below the floor
// is taken as the floor before its logarithm.
inline long double FlooredLog(float x) { return std::log(Extended(std::max(kFloor, x))); }

// A point on an item's working scale (its floored logarithm on the LOG
// scale), before the widths between points are rounded.
inline long double WorkingPoint(float x, bool isLog) { return isLog ? FlooredLog(x) : x; }

// The same point rounded to single, as the combination keeps its interval
// ends and the range checks compare them.
inline float WorkingFloat(float x, bool isLog) { return isLog ? ToFloat(FlooredLog(x)) : x; }

// The bits of a single: a cached value is used again only for inputs that
// are the same bit for bit.
inline std::uint32_t BitsOf(float x) { return std::bit_cast<std::uint32_t>(x); }

}  // namespace orvane
