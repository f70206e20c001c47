// Constants and limits of a case: slot counts, text lengths, the missing-value
// marker and the scale words. Everything that sizes a record or an array of
// records is defined here, so the readers, the store and the engine agree.
#pragma once

#include <cstdint>

namespace orvane {

using Int16 = std::int16_t;
// Counts that can exceed the 16-bit range (assessments over all experts: up to
// a million) are held in 32 bits.
using Int32 = std::int32_t;

inline constexpr int MaxItems = 1000;
inline constexpr int MaxExperts = 1000;
inline constexpr int MaxExpertSlots = 1032;  // experts plus decision makers
inline constexpr int MaxAssessments = 1000;  // assessment slots per expert
inline constexpr int MaxQuantiles = 25;
inline constexpr int MaxDmCounter = 31;

inline constexpr int ItemIdLen = 14;
inline constexpr int ItemNameLen = 173;
inline constexpr int ExpertIdLen = 8;
inline constexpr int ExpertNameLen = 50;
inline constexpr int ScaleLen = 3;
inline constexpr int ExtLen = 3;
inline constexpr int TitleLen = 12;

// A real has no value when it holds the marker; it counts as present when it is
// greater than the threshold. Unset scores and weights hold exactly the threshold.
inline constexpr float MissingValue = -999.6f;  // bits C479E666
inline constexpr float MissingThreshold = -999.5f;
inline constexpr float MissingTolerance = 0.1f;

// Scale words, 1-based: [1] "LOG", [2] "UNI". New items get the default scale.
inline constexpr int ScaleLog = 1;
inline constexpr int ScaleUni = 2;
inline constexpr int DefaultScale = ScaleLog;
inline constexpr const char* ScaleWords[3] = {"", "LOG", "UNI"};

// Weight methods of a run.
inline constexpr Int16 WeightGlobal = 1;
inline constexpr Int16 WeightEqual = 2;
inline constexpr Int16 WeightItem = 3;
inline constexpr Int16 WeightUser = 4;

// Distribution kind of an assessment without a parametric distribution.
inline constexpr std::uint8_t NoDistribution = 11;

}  // namespace orvane
