// The decision maker's combination: the weighted mixture of the experts'
// distributions of an item on the intervals between all their quantile
// values, planned once per item and inverted at the case's levels.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "case/Globals.h"

namespace orvane {

struct TEngine;

// The interval table of one item's combination: interval t (1 .. Count) runs
// from Low[t] to High[t] on the working scale with density Density[t].
struct TIntervalTable {
  int Count = 0;               // m + 1
  std::vector<float> Low;      // [1..Count]
  std::vector<float> High;     // [1..Count]
  std::vector<float> Density;  // [1..Count]

  void Reset(int count);
};

void CombineDecisionMaker(TCase& c, TEngine& eng);
// Inverts the table at the case's levels into d.Values[1..n].
void DmQuantiles(const TCase& c, const TIntervalTable& table, TAssessRec& d);

// One item's combination plan, built once per run from the assessments: the
// interval ends on the working scale and, for every valid assessment, its own
// points and the intervals each of its bins covers.
struct TItemPlan {
  int Count = 0;                           // intervals 1 .. Count (m + 1)
  std::vector<float> Low, High;            // [1..Count]
  std::vector<int> Members;                // expert indices of the valid assessments
  std::vector<const TAssessRec*> Records;  // their assessments
  std::vector<float> Points;               // per member: Y0 .. Y(n+1)
  // The bins that cover at least one interval, member by member, as
  // member * (n + 1) + k - 1; BinsFirst[m] .. BinsFirst[m + 1] - 1 are member
  // m's.
  std::vector<int> Bins;
  std::vector<int> BinsFirst;
  // The first and last interval each of them covers, in the order of Bins.
  std::vector<int> BinStart, BinEnd;
  // The breakpoints, ascending: the upper ends of intervals 1 .. Count - 1.
  std::vector<float> Breaks;
};

// The first interval of a plan, at or after `from`, whose upper end is y
// (high[from .. limit - 1] ascending), searching up to `limit`; `limit` when
// none is.
int FindUpperEnd(const std::vector<float>& high, int from, int limit, float y);

// The logarithms of a LOG item's values as its informations read them (the
// nudged values, at least 1e-13), rounded to float as a plan keeps its
// points: value k of expert e at (e - 1) * n + k - 1, with the bits of the
// value it is the logarithm of; Known per expert.
struct TWorkingLogs {
  std::vector<char> Known;  // [0..experts - 1]
  std::vector<std::uint32_t> Bits;
  std::vector<float> Log;
};

// An expert's assessment record of the item a plan is built for.
struct TPlanRecord {
  int Expert;
  const TAssessRec* Record;
};
// What building a plan needs besides the plan.
struct TPlanScratch {
  std::vector<TPlanRecord> Records;
  // Every value's key with its place, sorted by value (see Breakpoints), and
  // whether the value is one of a valid assessment at or below the floor.
  std::vector<std::uint64_t> Keys, Spare;
  std::vector<char> LowValidAt;
  std::vector<std::pair<float, int>> Points;  // every value with its place
  std::vector<float> LowValid;
  std::vector<int> Rank;  // the breakpoint of each value, -1: none
  // The breakpoints' points on the working scale where already known.
  std::vector<float> Working;
  std::vector<char> WorkingKnown;
};
// The plan of an item from its experts' records (every record the experts
// have of it, in expert order; the valid ones become the members), its
// intrinsic range and scale. `logs` (when given) holds logarithms already
// taken of the records' values, by the experts' numbers in `records`.
void BuildPlanOf(const TQuantileSet& qs, bool nudgeOn, bool isLog, float intrinsicLow,
                 float intrinsicHigh, std::span<const TPlanRecord> records, TPlanScratch& scratch,
                 TItemPlan& plan, const TWorkingLogs* logs = nullptr);

// DmQuantiles over the plan's intervals with the members' weights (in the
// order of plan.Members): values[1..n] on the working scale. `change` is
// scratch.
// Returns the member index of a bin of infinite density (points that are one
// on the working scale), or -1.
int SweepPlan(const TQuantileSet& qs, const TItemPlan& plan, const std::vector<float>& weights,
              std::vector<long double>& change, float* values);
// The DM's quantiles values[1..n] from the working scale to the item's: for a
// LOG item each becomes exp of its nudged value.
// Missing values (an item without weight) stay as they are; the others end
// up in [low, high], the item's intrinsic range.
void ValuesOnItemScale(float* values, int n, bool isLog, bool nudgeOn, float low, float high);

// The plan of item position q within a run (built on first use).
const TItemPlan& RunPlanOf(TCase& c, TEngine& eng, int q);

}  // namespace orvane
