// Intrinsic ranges of the items and information scores: every assessment is
// read as the minimal-information distribution on its item's intrinsic range
// and scored against the uniform or log-uniform background.
#pragma once

#include <span>

#include "case/Globals.h"

namespace orvane {

struct TEngine;

// What every information of an item shares: its ends on the working scale
// and the first term ln(U' - L').
struct TInformationEnds {
  bool IsLog = false;
  long double Lower = 0, Upper = 0;                // nudged
  long double LowerAsGiven = 0, UpperAsGiven = 0;  // not nudged
  long double Unit = 1;                            // the unit of the widths
  float First = 0;
};

// An item's intrinsic range and the least and largest value it spans.
struct TItemRange {
  float Low, High, RangeMin, RangeMax;
};
// ComputeIntrinsicRange from the item's valid assessments (of the experts the
// run sees), without storing it.
TItemRange IntrinsicRangeOf(const TItemRec& item, const TRunSettings& s, float overshoot,
                            bool nudgeOn, int n, std::span<const TAssessRec* const> valid);

// The ends of the item's intrinsic range as its informations use them.
TInformationEnds InformationEnds(const TItemRec& item, bool nudgeOn);
TInformationEnds InformationEnds(float intrinsicLow, float intrinsicHigh, bool isLog, bool nudgeOn);
// ItemInformation of the quantiles values[1..n] on an item with these ends.
float InformationOfValues(const float* values, const TQuantileSet& q, const TInformationEnds& ends,
                          bool nudgeOn);
// The same from points working[1..n] already on the working scale.
float InformationOfWorking(const float* working, const TQuantileSet& q,
                           const TInformationEnds& ends);

void ComputeIntrinsicRange(TCase& c, const TEngine& eng, int j, float overshoot);
void ComputeAllIntrinsicRanges(TCase& c, const TEngine& eng);
float ItemInformation(TCase& c, const TEngine& eng, int e, int j);
float ItemInformationOf(TCase& c, const TEngine& eng, int e, int j);
void ComputeItemInformations(TCase& c, const TEngine& eng);
float MeanInformation(TCase& c, const TEngine& eng, int e);

// MeanInfoRealiz of record e from its informations on the items with a
// realisation alone (RelInfo of those is stored; MeanInfoTotal is not
// touched). The same value as MeanInformation gives.
float MeanSeedInformation(TCase& c, const TEngine& eng, int e);

// Notes a value of item j that the floor of 1e-13 (LOG items, and every item
// under "Old") would leave out of the intrinsic range; true when there is one.
bool NoteFloorProblems(const TCase& c, const TEngine& eng, int j);

}  // namespace orvane
